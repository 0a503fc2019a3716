#pragma once

#include "lookup/LookupDialog.h"

// The previous generation of the lookup: no initial ordering, the search button on the search
// panel (always enabled; Enter on any control of the panel searches), no single-hit acceptance,
// and ROWID columns shown like any other.
class TF_PesquisaGlobal2 : public lookup::LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QVariantMap &params = {})
    {
        return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, QString(), params);
    }
};

namespace lookup {

// The module-wide instance, made and freed with the other lookups (C_PesquisaGlobal5.h).
TF_PesquisaGlobal2 *F_PesquisaGlobal2();

} // namespace lookup
