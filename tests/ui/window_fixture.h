// What the window tests share: a main window on the offscreen platform with a headless prompt,
// its options file in a folder of its own, and the small helpers the tests read the window with.
// A test class derives from TWindowFixture and calls its steps from initTestCase, init and
// cleanup (QTest finds those slots by name only).
#pragma once

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"
#include "ui/model/commands.h"

namespace tarnwick::ui::test {

// The square of "e4" and the like.
inline int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// The tooltip the view shows at a point ("" when none).
inline QString TipAt(QWidget& view, QPoint pt) {
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000);
    QHelpEvent help(QEvent::ToolTip, pt, view.mapToGlobal(pt));
    QApplication::sendEvent(&view, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A click on the view at a point of its layout, wherever the view's scale draws that point.
inline void ClickLayoutPoint(TBoardView& view, QPoint ptLayout, Qt::MouseButton eButton = Qt::LeftButton) {
    QTest::mouseClick(&view, eButton, {}, view.WidgetPoint(ptLayout));
}

// The letter an Alt key reaches in a menu text (null: none).
inline QChar MenuLetter(const QString& s) {
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] == QLatin1Char('&')) {
            if (s[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return s[i + 1].toLower();
        }
    return {};
}

// A file's bytes (none when it cannot be read).
inline QByteArray FileBytes(const QString& sPath) {
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
inline QByteArray FileBytes(const std::filesystem::path& path) { return FileBytes(QString::fromStdString(path.string())); }

// Writes sBytes as the file's whole content, or after it with bAppend; false when that failed.
inline bool WriteBytes(const std::filesystem::path& path, const QByteArray& sBytes, bool bAppend = false) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(bAppend ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(sBytes) == sBytes.size();
}

class TWindowFixture {
protected:
    // Once per test class: the options file in the fixture's folder, the search engine, English.
    void InitFixture() {
        QVERIFY(m_dir.isValid());
        SetOptionsFilePath(Dir() / "options.ini");
        InstallSearchEngine();
        SetLanguageIndex(kLanguageEnglish);
    }
    // Before each test: a new window, shown, whose questions the prompt answers with eAnswer.
    void InitWindow(platform::TPromptAnswer eAnswer = platform::TPromptAnswer::No) {
        m_pWindow = std::make_unique<TMainWindow>();
        m_pPrompt = std::make_shared<platform::THeadlessPrompt>();
        m_pPrompt->SetFixedAnswer(eAnswer);
        platform::SetPrompt(m_pPrompt);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }
    // A run of the window still going is stopped, and waited for.
    void StopAnyRun() {
        if (!m_pWindow) return;
        TWindowModel& model = m_pWindow->Model();
        if (model.SolveState() == TSolveState::Idle) return;
        m_pWindow->RunCommand(kCmdStop);
        QTRY_VERIFY_WITH_TIMEOUT(model.SolveState() == TSolveState::Idle, 60000);
    }
    // After each test: the window goes; with oClosing its questions on the way are answered so by
    // the fixture's prompt, else as the test left them.
    void CleanupWindow(std::optional<platform::TPromptAnswer> oClosing = std::nullopt) {
        if (oClosing && m_pPrompt) {
            platform::SetPrompt(m_pPrompt);
            m_pPrompt->SetFixedAnswer(*oClosing);
        }
        m_pWindow.reset();
        platform::SetPrompt(nullptr);
    }

    // Shows problem nId; a run of the problem left goes on (the question is answered No).
    void ShowProblem(std::int32_t nId) {
        m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
        QVERIFY(m_pWindow->Model().GoToProblem(nId, true, true));
        QCOMPARE(m_pWindow->Model().Problem()->m_nId, nId);
    }

    [[nodiscard]] std::filesystem::path Dir() const { return std::filesystem::path(m_dir.path().toStdString()); }
    // Writes a problem file (sText after its "UTF-8" line) under sName and opens it.
    void OpenText(const std::string& sText, const char* szName = "window.cp") {
        const std::filesystem::path path = Dir() / szName;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "UTF-8\n\n" << sText;
        m_pWindow->OpenFile(QString::fromStdString(path.string()));
        QVERIFY(m_pWindow->Model().Problem() != nullptr);
    }
#ifdef TARNWICK_SOURCE_DIR
    // A copy of the sample problems (thirteen, numbered 1 to 13), opened.
    void OpenSampleCopy() {
        const QString sCopy = m_dir.filePath(QStringLiteral("sample.cp"));
        QFile::remove(sCopy);
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SOURCE_DIR "/data/sample_problems.cp"), sCopy));
        m_pWindow->OpenFile(sCopy);
        QVERIFY(m_pWindow->Model().Problem() != nullptr);
    }
#endif
    [[nodiscard]] platform::THeadlessPrompt::TRecord LastPrompt() const {
        const auto v = m_pPrompt->History();
        return v.empty() ? platform::THeadlessPrompt::TRecord{} : v.back();
    }
    [[nodiscard]] std::size_t Prompts() const { return m_pPrompt->History().size(); }

    QTemporaryDir m_dir;
    std::unique_ptr<TMainWindow> m_pWindow;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
};

}  // namespace tarnwick::ui::test
