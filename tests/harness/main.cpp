// erp-harness: opens the framework's screens that have no place in the workbench yet on a fresh
// copy of the demo database, for trying them by hand (tests drive the same pieces directly).

#include <QApplication>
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
    testsupport::FixtureDatabase database(testsupport::FixtureDatabase::Demo);
    database.bindAlias();

    QWidget window;
    window.setWindowTitle(QStringLiteral("erp-harness"));
    auto *layout = new QVBoxLayout(&window);
    auto *caption = new QLabel(QStringLiteral("&Telas"), &window);
    auto *list = new QListWidget(&window);
    caption->setBuddy(list);
    list->setAccessibleName(QStringLiteral("Telas"));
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
    return app.exec();
}
