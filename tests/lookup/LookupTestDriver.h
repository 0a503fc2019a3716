#pragma once

// What the lookup tests do as a user would, shared by every lookup dialog's test.

#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <functional>

#include "engine/Query.h"
#include "tests/support/ModalDriver.h"

namespace lookuptest {

// Runs `steps` inside the dialog once it is shown; a dialog the steps leave open is cancelled,
// so a failed check never leaves the test waiting.
template<typename Dialog>
void quandoAbrir(const std::function<void(Dialog &)> &steps)
{
    ui::whenModalOpens([steps](QWidget *window) {
        auto *dialog = qobject_cast<Dialog *>(window);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        steps(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Types the text key by key; letters outside ASCII arrive as the text of their key.
inline void digitar(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The codes of the rows the dialog's query holds, in order: the named field, or the first.
inline QList<int> codigos(dbe::Query &query, const QString &campo = QString())
{
    QList<int> codes;
    if (!query.isActive())
        return codes;
    const int current = query.recNo();
    for (query.first(); !query.eof(); query.next())
        codes << (campo.isEmpty() ? query.field(0) : query.fieldByName(campo)).asInteger();
    if (current > 0)
        query.setRecNo(current);
    return codes;
}

// The WHERE line of a statement the dialog built.
inline QString linhaWhere(const QStringList &sql)
{
    for (const QString &line : sql) {
        if (line.startsWith(QLatin1String("WHERE ")))
            return line;
    }
    return QString();
}

} // namespace lookuptest
