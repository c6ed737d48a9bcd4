// The lines of `tarnwick-cli solve --defence` a bench compares: its best defence, its
// refutations and its status, as printed (the text after each line's head).
#pragma once

#include <sstream>
#include <string>

namespace tarnwick::bench {

struct TDefenceOutput {
    std::string m_sBest;          // after "best defence:" (its leading blank kept)
    std::string m_sRefutations;   // after "refutations:", " none" when there are none
    std::string m_sStatus;        // the whole "status: ..." line
    [[nodiscard]] bool Complete() const { return m_sStatus.rfind("status: complete", 0) == 0; }
};

inline TDefenceOutput ReadDefenceOutput(const std::string& sOutput) {
    TDefenceOutput r;
    std::istringstream in(sOutput);
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.rfind("best defence:", 0) == 0) r.m_sBest = sLine.substr(13);
        if (sLine.rfind("refutations:", 0) == 0) r.m_sRefutations = sLine.substr(12);
        if (sLine.rfind("status:", 0) == 0) r.m_sStatus = sLine;
    }
    return r;
}

}  // namespace tarnwick::bench
