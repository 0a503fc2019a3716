#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QWidget;

namespace dbe {
class Query;
}

// The single-row questions every screen asks the database. Each routine runs its own query on
// the alias "Data_Base" and keeps no state.
//
// BuscaValor's table, column, key column and extra condition, ParametroConfig's column and
// ProximoSequencial's sequence become part of the statement text: callers pass their own
// constants (and numbers they formatted), never text a user typed. Key values are bound. The
// names (not the extra condition) are checked first: a letter or "_" then letters, digits, "_",
// "$" or "#", tables and sequences optionally "SCHEMA.NAME"; any other text is refused with
// "Identificador inválido na instrução SQL: "…"." (ProximoSequencial: its own message) and no
// statement runs.
QString NomeEmpresa(double codigoEmpresa);

// A short-lived query on "Data_Base" with the statement's lines; its owner frees it, also when
// running it fails.
std::unique_ptr<dbe::Query> newQuery(const QStringList &sql);

std::optional<QImage> LogotipoEmpresa();       // no image on any failure
QString UsuarioAtual();
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                    const QString &condicaoExtra, const QVariant &valorChave);
QVariant ParametroConfig(const QString &coluna);
QVariant EmpresaPadrao();
double ProximoSequencial(const QString &sequencia);
void HabilitaControles(QWidget *container, bool habilita);
QDateTime DataHoraServidor();
bool RegistroAlterado(dbe::Query *query);
QString LeParametrosSessao();
QVariant Condicional(const QVariant &condicao, const QVariant &a, const QVariant &b);
bool MaterialBloqueado(double codigoMaterial);
// Blanks and control characters (anything up to the space) gone from both ends, as an edit
// box's trimming does (QString::trimmed keeps control characters above the blank range).
QString trimControl(const QString &text);
