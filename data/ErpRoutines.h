#pragma once

#include <QList>

// The stored routines of the ERP database that the module calls and does not define, in one
// place, with what the calling code relies on. They are called in SQL or PL/SQL text on the
// alias "Data_Base" with named parameters; each caller reads a null result as its comment says.
namespace erp {

enum class RoutineKind { Function, Procedure };

struct RoutineDeclaration
{
    const char *name;       // as the module's statements spell it
    RoutineKind kind;
    int argumentCount;
    const char *passed;
    const char *reliedOn;
};

// Session set-up (the data module's own connection).
inline constexpr char SetNlsParameters[] = "DURVO.SET_NLS_PARAMETERS";
inline constexpr char SetEmpresa[] = "DURVO.PKG_DURVO.SET_EMPRESA";
// The session's company and the user's rights.
inline constexpr char GetEmpresa[] = "DURVO.PKG_DURVO.GET_EMPRESA";
inline constexpr char GetNoInsert[] = "DURVO.PKG_DURVO.GET_NO_INSERT";
inline constexpr char GetNoUpdate[] = "DURVO.PKG_DURVO.GET_NO_UPDATE";
inline constexpr char GetNoDelete[] = "DURVO.PKG_DURVO.GET_NO_DELETE";
inline constexpr char PermissaoEmpresa[] = "DURVO.PERMISSAO_EMPRESA";
// Error texts and accounting inconsistencies.
inline constexpr char MensagemErro[] = "durvo.pkg_erro.mensagem_erro";
inline constexpr char GravaInconsistencia[] = "DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia";
inline constexpr char ZeraInconsistencia[] = "DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia";
// Accounts, stock and purchasing figures.
inline constexpr char PossuiFilhos[] = "DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS";
inline constexpr char EstoqueAtualAlmoxarifado[] = "DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO";
inline constexpr char Saidas[] = "DURVO_MAT.SAIDAS";
inline constexpr char CustoMedio[] = "DURVO_MAT.CUSTO_MEDIO";
inline constexpr char ConsumoMedioTrimestre[] = "DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE";
inline constexpr char QuantidadeSolicitacao[] = "DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO";
inline constexpr char ValorUltimaCompra[] = "DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA";
inline constexpr char QuantidadePendente[] = "DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE";

// Every routine above with its arguments and what its callers rely on.
const QList<RoutineDeclaration> &routines();

} // namespace erp
