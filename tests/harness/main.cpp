// erp-harness: opens the framework's screens that have no place in the workbench yet on a fresh
// copy of the demo database, for trying them by hand (tests drive the same pieces directly).
//
//   erp-harness                                   the list of pages
//   erp-harness --page fechamento                 opens the first page whose title has the text
//   erp-harness --page fechamento --grab out.png  and saves a picture of the window it opened
//                                                 (run under xvfb-run to look at a screen)

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/harness/HarnessRegistry.h"
#include "tests/support/FixtureDatabase.h"

QList<harness::Page> &harness::pages()
{
    static QList<Page> registered;
    return registered;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Open the first page whose title contains TEXT."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption grabOption(QStringLiteral("grab"),
                                        QStringLiteral("With --page: save a picture of the window it opens to FILE and quit."),
                                        QStringLiteral("FILE"));
    parser.addOptions({pageOption, grabOption});
    parser.process(app);

    testsupport::FixtureDatabase database(testsupport::FixtureDatabase::Demo);
    database.bindAlias();

    QWidget window;
    window.setWindowTitle(QStringLiteral("erp-harness"));
    auto *layout = new QVBoxLayout(&window);
    auto *caption = new QLabel(QStringLiteral("&Telas"), &window);
    auto *list = new QListWidget(&window);
    caption->setBuddy(list);
    list->setAccessibleName(QStringLiteral("Telas"));
    // Registered in link order: sorted, the list reads the same on every build.
    std::sort(harness::pages().begin(), harness::pages().end(),
              [](const harness::Page &a, const harness::Page &b) { return a.title.localeAwareCompare(b.title) < 0; });
    for (const harness::Page &page : harness::pages())
        list->addItem(page.title);
    list->setCurrentRow(0);
    auto *open = new QPushButton(QStringLiteral("&Abrir"), &window);
    open->setDefault(true);
    layout->addWidget(caption);
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    layout->addLayout(buttons);

    const auto openCurrent = [&] {
        const int row = list->currentRow();
        if (row >= 0 && row < harness::pages().size())
            harness::pages().at(row).open(&window);
    };
    QObject::connect(open, &QPushButton::clicked, &window, openCurrent);
    QObject::connect(list, &QListWidget::itemActivated, &window, openCurrent);

    window.resize(420, 320);
    window.show();

    if (parser.isSet(pageOption)) {
        const QString wanted = parser.value(pageOption);
        const auto found = std::find_if(harness::pages().cbegin(), harness::pages().cend(), [&](const harness::Page &page) {
            return page.title.contains(wanted, Qt::CaseInsensitive);
        });
        if (found == harness::pages().cend()) {
            std::fprintf(stderr, "erp-harness: no page has \"%s\" in its title\n", qPrintable(wanted));
            return 1;
        }
        list->setCurrentRow(int(found - harness::pages().cbegin()));
        if (parser.isSet(grabOption)) {
            // The page's window is modal: the picture is taken from inside its event loop, then
            // the window is closed and the harness quits.
            const QString file = parser.value(grabOption);
            QTimer::singleShot(1500, &app, [&app, &window, file] {
                // The modal window, or else the last window the page showed (without a window
                // manager no window becomes active).
                QWidget *shown = QApplication::activeModalWidget();
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (!shown && top != &window && top->isVisible() && top->isWindow())
                        shown = top;
                }
                if (!shown || !shown->grab().save(file))
                    std::fprintf(stderr, "erp-harness: could not save %s\n", qPrintable(file));
                if (shown)
                    shown->close();
                QTimer::singleShot(0, &app, &QApplication::quit);
            });
        }
        QTimer::singleShot(0, &window, openCurrent);
    }
    return app.exec();
}
