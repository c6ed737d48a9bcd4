// Where the changed problem a stop signal kept goes back in its file as the file is now. The set
// holds the problem's text as the window last read or wrote it: the problem that still has that
// text (whatever number the file gives it now) takes the change; one the file no longer holds
// so (changed outside too, removed, renumbered) is not replaced unasked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "problem/problem_file.h"
#include "ui/model/unsaved_recovery.h"

namespace tarnwick::ui {

struct TKeptProblemPlace {
    enum class TKind : std::uint8_t {
        Unchanged,   // m_onProblem holds the problem as it was read
        Conflict,    // no problem holds it so: see the two below
        ByNumber,    // a set of an older version: m_onProblem is the problem of its number, if any
    };
    TKind m_eKind = TKind::Conflict;
    std::optional<std::int32_t> m_onProblem;
    // Conflict: a problem with the start position the kept one was read with, and, when that is
    // none or another, the one that has the kept problem's number.
    std::optional<std::int32_t> m_onSamePosition;
    std::optional<std::int32_t> m_onSameNumber;
};

// For a set of one changed problem of a file (not whole, not new).
[[nodiscard]] TKeptProblemPlace FindKeptProblemPlace(const TUnsavedSet& set, const TProblemMap& file);

// A problem as the kept sets' questions name it after its number: its stipulation and the start
// of its description, or its position when it has none ("#2 Smith, 1st Prize").
[[nodiscard]] std::wstring KeptProblemName(const TChessProblem& problem);

}  // namespace tarnwick::ui
