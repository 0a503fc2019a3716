#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Settings of the deployment that must not live in code: the connection the data module opens
// when no host handed it one, and the password of the database role DURVO_USER.
//
// Each setting is read from its environment variable first, then from the configuration file
// (the path in ERP_MODULE_CONFIG, else ~/.config/solicitacao_compra/module.conf):
//
//   [database]                      environment
//   DRIVER=SQLITE                   ERP_DRIVER
//   DATABASE=/srv/erp/compras.db    ERP_DATABASE
//   SERVER NAME=                    ERP_SERVER_NAME
//   USER NAME=COMPRADOR             ERP_USER_NAME
//   PASSWORD=                       ERP_PASSWORD
//   [role]
//   DURVO_USER PASSWORD=...         ERP_DURVO_USER_ROLE_PASSWORD
//
// Values are read on every call, never cached, never logged.
namespace deployment {

QString configFilePath();

// The value of a setting, or nothing when neither the environment nor the file has it.
std::optional<QString> setting(const QString &section, const QString &key, const char *environmentVariable);

// "NAME=VALUE" lines of the connection parameters that are set (DRIVER, DATABASE, SERVER NAME,
// USER NAME, PASSWORD).
QStringList connectionParams();

std::optional<QString> durvoUserRolePassword();

} // namespace deployment
