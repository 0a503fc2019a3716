#pragma once
// The report lookup as the harness page opens it: the demo materials with their group's activity,
// several codes ticked at once. Shared with the test that drives the same opening by keys.

#include <QString>

#include "lookup/C_PesquisaGlobal5Report.h"

namespace harness {

// Tick, code, name and unit of every material, in name order, with its group's ATIVO (1 active,
// 0 inactive, 2 under review: only "Ativos e Inativos" lists those, in red).
inline const QString ReportLookupMaterials = QStringLiteral(
    "SELECT 0 SEL, M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\", M.CODIGO_UNIDADE_MEDIDA \"Unidade\", G.ATIVO\n"
    "  FROM DURVO_MAT.MATERIAL M, DURVO_MAT.GRUPO G\n"
    " WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    " ORDER BY M.NOME");

// Sets the dialog's parameters for that opening: the code of each ticked row comes back, the
// search starts on the name with "Contendo".
inline void askMaterials(TF_PesquisaGlobal5Report &dialog)
{
    constexpr int codeField = 1;      // 0-based, after SEL
    constexpr int nameSearch = 2;     // 1-based in the search columns (SEL and ATIVO left out)
    constexpr int containing = 3;     // "Contendo"
    dialog.parametrosPesquisa.Sql = ReportLookupMaterials;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.ResultField = codeField;
    dialog.parametrosPesquisa.DefaultField = nameSearch;
    dialog.parametrosPesquisa.DefaultOperator = containing;
    dialog.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
}

} // namespace harness
