#pragma once

#include "lookup/LookupDialog.h"

// The lookup every editor of the module opens: the search button on the toolbar, enabled while
// there is text; a search that finds one row accepts it; a ROWID column stays hidden.
class TF_PesquisaGlobal5 : public lookup::LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField = QString(), const QVariantMap &params = {})
    {
        return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, params);
    }
};

namespace lookup {

// The module-wide instance. The module's set-up creates it with the other generations' instances,
// owned by its main window (createLookupDialogs), and LibExit frees them (freeLookupDialogs); a
// caller before that gets one created on first use.
TF_PesquisaGlobal5 *F_PesquisaGlobal5();
void createLookupDialogs(QWidget *owner);
void freeLookupDialogs();

} // namespace lookup
