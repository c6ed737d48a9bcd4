// The window's commands that each call one operation of the model or the system: opening the
// default problem file, clearing the temporary register, the position identifier, copying the
// variants, the doubtful-mate report, the thread button's explanation, the process priority, and
// the menu of a description link, and the copies of a progress row's position.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <algorithm>

#include "online/problem_links.h"
#include "platform/prompt.h"
#include "platform/threads.h"
#include "problem/collection.h"
#include "ui/main_window.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

void Tell(const std::wstring& sText, const std::wstring& sCaption) {
    platform::AskUser(sText, sCaption, platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
}

constexpr std::uint16_t kPriorityCommands[] = {kCmdPriorityHigh, kCmdPriorityAboveNormal, kCmdPriorityNormal,
                                               kCmdPriorityBelowNormal, kCmdPriorityLow};

}  // namespace

bool TMainWindow::RunMoreCommand(std::uint16_t nId) {
    TWindowModel& model = *m_pModel;
    switch (nId) {
    case kCmdOpenDefault: {
        const std::wstring s = GetDefaultProblemFilePath();
        OpenProblemFile(&s, false);
        RestartHistory();
        return true;
    }
    case kCmdClearTmpReg: (void)model.ClearTempRegister(); return true;
    case kCmdPositionId: {
        const std::wstring s = model.PositionIdText();
        if (s.empty()) return true;
        CopyText(Q(s));
        Tell(s, Text(TText::Information));
        return true;
    }
    case kCmdCopyVariantsFull:
    case kCmdCopyVariantsShort: CopyText(Q(model.VariantsCopyText(nId == kCmdCopyVariantsShort))); return true;
    case kCmdMateDoubtful: {
        const std::wstring s = model.DoubtfulMateReport();
        if (!s.empty()) Tell(s, L"IsMateDoubtful");
        return true;
    }
    case kCmdThreadsHelp: Tell(Text(TText::ThreadsHelpText), Text(TText::Information)); return true;
    // The progress panel's menu, on the row it was opened for.
    case kCmdCopyRowPosition: CopyText(Q(model.SelectedRowProblemText())); return true;
    case kCmdCopyRowFen: CopyText(QString::fromStdString(model.SelectedRowFen())); return true;
    default: break;
    }
    for (std::size_t i = 0; i < std::size(kPriorityCommands); ++i)
        if (nId == kPriorityCommands[i]) {
            // A class the system refuses (raising needs privileges) leaves the priority as it was;
            // the check marks show the real one.
            (void)platform::SetProcessPriorityClass(platform::TPriorityClass(i));
            return true;
        }
    return false;
}

void TMainWindow::SyncMoreMenus() {
    const auto eClass = std::size_t(platform::GetProcessPriorityClass());
    for (std::size_t i = 0; i < std::size(kPriorityCommands); ++i)
        if (QAction* p = Action(kPriorityCommands[i])) {
            p->setCheckable(true);
            p->setChecked(i == eClass);
        }
}

bool TBoardView::DescriptionLinkMenu(int x, int y, const QPoint& ptGlobal) {
    if (!m_window.Model().Problem()) return false;
    const auto it = std::find_if(m_vLinks.begin(), m_vLinks.end(), [x, y](const auto& link) { return link.first.Contains(x, y); });
    if (it == m_vLinks.end()) return false;
    const std::string sUrl = it->second;
    auto* pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("descriptionLinkMenu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    // The address opens only through the opener, which checks and encodes it.
    connect(pMenu->addAction(Q(Text(TText::OpenLinkMenu))), &QAction::triggered, this, [sUrl] { (void)OpenLink(sUrl); });
    connect(pMenu->addAction(Q(Text(TText::CopyLinkMenu))), &QAction::triggered, this,
            [sUrl] { QApplication::clipboard()->setText(QString::fromStdString(sUrl)); });
    connect(pMenu->addAction(Q(Text(TText::EditDescriptionMenu))), &QAction::triggered, this, [this] {
        m_window.Model().BeginDescriptionEditing();
        m_window.MenusChanged();
    });
    pMenu->popup(ptGlobal);
    return true;
}

}  // namespace tarnwick::ui
