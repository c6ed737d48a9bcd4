// tarnwick: the window. The one argument, when given, is the problem file to open; without it
// the default problem file of the working folder is opened (made from the template when missing).
#include <QApplication>
#include <QTimer>

#include "engine/search/search_engine.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    tarnwick::InstallSearchEngine();
    tarnwick::ReadOptions();
    tarnwick::SetLanguageIndex(tarnwick::Options().m_nLanguageId);

    tarnwick::ui::TMainWindow window;
    window.show();
    // The file is read once the window shows, so that its messages have an owner.
    const QString sFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString::fromStdWString(tarnwick::GetDefaultProblemFilePath());
    QTimer::singleShot(0, &window, [&window, sFile] { window.OpenFile(sFile); });
    return QApplication::exec();
}
