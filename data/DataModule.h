#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace dbe {
class Database;
}
namespace ui {
class GridLocalizer;
class LanguageDispatcher;
}

// The one non-visual container every screen of the module shares: the database component all
// SQL runs through, the translation dispatcher whose language the host chooses and the grid
// controls' localizer.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    ui::LanguageDispatcher *siLangDispatcher_Main = nullptr;
    // Serves the alias "Data_Base" in the session "Default"; bound to the host's handle by
    // DBSync, or connected on its own from designTimeParams() when a query needs it unbound.
    dbe::Database *Database1 = nullptr;
    ui::GridLocalizer *cxLocalizer = nullptr;

    // Makes the company the session's current company.
    void SetEmpresa(double codigo_empresa);

    // Runs each time Database1 opens a connection of its own (never on an adopted handle).
    void Database1AfterConnect(dbe::Database &database);

    // The parameters Database1 is created with: the driver's fixed settings plus the
    // connection settings of the deployment (DeploymentSettings.h).
    static QStringList designTimeParams();

    // Loads "traducaodevexpress.ini" from the folder when it exists and activates its second
    // language. Returns false when there is no such file.
    static bool loadLocalizer(const QString &folder);

private:
    void DataModuleCreate();
    void prepareOwnSession(dbe::Database &database);
};

extern QPointer<TDataModule_Library> DataModule_Library;
