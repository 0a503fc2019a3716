// Qt's own dialogs speak the language the host chose: the host hands the language over, DBSync
// takes it, and the attachments' "Abrir" file dialog shows "Look in", "File name" and "Cancel" in
// that language (English is Qt's own).

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "module/ModuleApplication.h"
#include "purchase/SolicitacaoAnexos.h"
#include "tests/module/ModuleFixture.h"
#include "tests/support/ModalDriver.h"

class TestIdiomaQt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogoAbrirNoIdiomaEscolhido_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QStringList>("textos");   // look in, file name, cancel
        QTest::newRow("portugues") << "1" << QStringList{"Procurar em:", "&Nome do arquivo:", "Cancelar"};
        QTest::newRow("espanhol") << "2" << QStringList{"Ver en:", "&Nombre de fichero:", "Cancelar"};
        QTest::newRow("ingles") << "3" << QStringList{"Look in:", "File &name:", "Cancel"};
    }

    void dialogoAbrirNoIdiomaEscolhido()
    {
        QFETCH(QString, idioma);
        QFETCH(QStringList, textos);
        ModuleFixture fixture;
        fixture.addSessionRow(QStringLiteral("*BDE*LANGUAGE"), idioma, 1);
        module::dbSync(&fixture.db->connection());

        TF_SolicitacaoAnexos painel;
        QStringList vistos;
        bool abriu = false;
        ui::whenModalOpens([&](QWidget *window) {
            auto *arquivos = qobject_cast<QFileDialog *>(window);
            if (!arquivos) {
                window->close();
                return;
            }
            abriu = true;
            for (const char *nome : {"lookInLabel", "fileNameLabel"}) {
                auto *label = arquivos->findChild<QLabel *>(QLatin1String(nome));
                vistos << (label ? label->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome)));
            }
            auto *botoes = arquivos->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QPushButton *cancela = botoes ? botoes->button(QDialogButtonBox::Cancel) : nullptr;
            vistos << (cancela ? cancela->text() : QStringLiteral("<sem Cancel>"));
            QTest::keyClick(arquivos, Qt::Key_Escape);
        });
        const QString escolhido = painel.OD_Anexos(&painel);
        QVERIFY(abriu);
        QVERIFY(escolhido.isEmpty());
        QCOMPARE(vistos, textos);
    }
};

QTEST_MAIN(TestIdiomaQt)
#include "tst_module_idioma_qt.moc"
