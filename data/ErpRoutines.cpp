#include "data/ErpRoutines.h"

namespace erp {

const QList<RoutineDeclaration> &routines()
{
    using enum RoutineKind;
    static const QList<RoutineDeclaration> declarations{
        {SetNlsParameters, Procedure, 0, "nothing",
         "sets the session's national-language parameters (run after the module opens its own connection)"},
        {SetEmpresa, Procedure, 1, "company code (number)",
         "makes it the session's current company"},
        {GetEmpresa, Function, 0, "nothing",
         "the session's current company code; null is read as company 0"},
        {GetNoInsert, Function, 0, "nothing", "1 when the user may not insert; null read as 0"},
        {GetNoUpdate, Function, 0, "nothing", "1 when the user may not change; null read as 0"},
        {GetNoDelete, Function, 0, "nothing", "1 when the user may not delete; null read as 0"},
        {PermissaoEmpresa, Function, 1, "company code",
         "1 when the connected user may work in that company"},
        {MensagemErro, Function, 1, "the technical error text",
         "the text to show to the user; null leaves the error dialog's text empty"},
        {GravaInconsistencia, Procedure, 0, "nothing",
         "fills DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO with the pending accounting inconsistencies"},
        {ZeraInconsistencia, Procedure, 0, "nothing", "resets the inconsistency bookkeeping"},
        {PossuiFilhos, Function, 1, "CODIGO_CONTA_CONTABIL", "0 for a leaf (postable) account"},
        {EstoqueAtualAlmoxarifado, Function, 3, "material, warehouse, date-time", "quantity in stock"},
        {Saidas, Function, 4, "material, first date, last date, company", "quantity issued in the period"},
        {CustoMedio, Function, 3, "material, date-time, company", "average cost"},
        {ConsumoMedioTrimestre, Function, 3, "material, request date, company",
         "average consumption of the quarter"},
        {QuantidadeSolicitacao, Function, 6,
         "material, warehouse, company, request date, request year, request number",
         "quantity in other pending requests"},
        {ValorUltimaCompra, Function, 3, "material, request date, company", "price of the last purchase"},
        {QuantidadePendente, Function, 2, "material, company", "quantity on open purchase orders"},
    };
    return declarations;
}

} // namespace erp
