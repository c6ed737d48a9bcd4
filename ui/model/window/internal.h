// What the parts of TWindowModel's body share (window_model.cpp and the files beside this one):
// the prompts and the text conversion they all use, and the problem and mark of the autosave,
// which a run's start and end set and the autosave hooks read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "ui/model/autosave.h"
#include "problem/read_report_text.h"
#include "problem/text_utils.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

using platform::TPromptAnswer;
using platform::TPromptButtons;
using platform::TPromptIcon;

inline TPromptAnswer Ask(TText eText, TText eCaption, TPromptButtons eButtons, TPromptIcon eIcon) {
    return platform::AskUser(Text(eText), Text(eCaption), eButtons, eIcon);
}

inline void Inform(const std::wstring& sText) {
    platform::AskUser(sText, Text(TText::Information), TPromptButtons::Ok, TPromptIcon::Information);
}

inline std::wstring Widen(const std::string& s) { return platform::Utf8ToWide(s); }
// A position's fault or a reader's message (the core and the reader write English) in the
// window's language.
inline std::wstring FaultText(const std::string& s) { return ReadReportLineText(s, GetLanguageIndex()); }

// The autosave of the window's runs: the run started last is the one saved (one problem, one mark).
// Process-wide because the register's clean-up reaches them from an engine thread through the plain
// function hooks of TAutoSaveHooks, which carry no state of their own.
inline std::atomic<const TChessProblem*> g_pAutoSaveProblem{nullptr};
inline std::atomic<std::uint64_t> g_nAutoSaveMark{0};
// What that run asked for beyond its problem's options (set before the problem above).
inline std::atomic<TAutoSaveRequest> g_autoSaveRequest{TAutoSaveRequest{}};

}  // namespace tarnwick::ui
