// The lines of `tarnwick-cli solve --defence` a bench compares: its best defence, its
// refutations and its status, as printed (the text after each line's head).
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace tarnwick::bench {

struct TDefenceOutput {
    std::string m_sBest;          // after "best defence:" (its leading blank kept)
    std::string m_sRefutations;   // after "refutations:" (or the stopped search's head), " none" when there are none
    std::string m_sStatus;        // the whole "status: ..." line
    [[nodiscard]] bool Complete() const { return m_sStatus.rfind("status: complete", 0) == 0; }
};

inline TDefenceOutput ReadDefenceOutput(const std::string& sOutput) {
    TDefenceOutput r;
    std::istringstream in(sOutput);
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.rfind("best defence:", 0) == 0) r.m_sBest = sLine.substr(13);
        if (sLine.rfind("refutations:", 0) == 0) r.m_sRefutations = sLine.substr(12);
        // A search cut short names the refutations it had found under this head.
        constexpr std::string_view kFoundBeforeStop = "refutations found before the stop:";
        if (sLine.rfind(kFoundBeforeStop, 0) == 0) r.m_sRefutations = sLine.substr(kFoundBeforeStop.size());
        if (sLine.rfind("status:", 0) == 0) r.m_sStatus = sLine;
    }
    return r;
}

}  // namespace tarnwick::bench
