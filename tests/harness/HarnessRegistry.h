#pragma once
// The harness screens: pieces of the framework that no screen of the module opens yet (or opens
// only in a later version) each register a page here, and erp-harness lists them.
//
//   // tests/harness/MyPage.cpp
//   static const harness::Registration page(QStringLiteral("Relatório de lookup"),
//       [](QWidget *parent) { auto *dialog = new MyDialog(parent); dialog->open(); });
//
// A page runs on the demo database already served as "Data_Base".

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace harness {

struct Page
{
    QString title;
    std::function<void(QWidget *parent)> open;
};

// Pages in the order they registered.
QList<Page> &pages();

struct Registration
{
    Registration(const QString &title, std::function<void(QWidget *parent)> open)
    {
        pages().append({title, std::move(open)});
    }
};

} // namespace harness
