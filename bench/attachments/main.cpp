// bench-attachments: a 50 MB attachment stored and viewed through the request editor's
// attachment tab, with the time and the memory each takes.
//
//   bench-attachments [--file PATH] [--megabytes N] [--runs N]
//
// PATH defaults to $BENCH_ATTACHMENTS_DB, else /tmp/bench-list-1m.db (the request list
// benchmark's database: build/bin/erp-devdb create /tmp/bench-list-1m.db --scale 1000000); the
// rows it adds are deleted afterwards. "Stored" runs from the click on "Adiciona Anexo" (the file
// chosen) until the list shows the new row; "viewed" from the click on "Visualizar Anexo" until
// the copy is written and handed to the desktop (a recorder here, no viewer starts). Memory is
// the peak resident size during the click over the resident size before it (Linux: the peak is
// reset through /proc/self/clear_refs), as a multiple of the file's size.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include "bench/support/BenchMessages.h"
#include "bench/support/BenchSupport.h"
#include "data/AttachmentFiles.h"
#include "purchase/SolicitacaoAnexos.h"
#include "ui/Actions.h"

using bench::ms;
using bench::out;

namespace {

constexpr double targetMs = 1000;
constexpr double targetMemory = 3.0;     // times the file's size
constexpr int BenchYear = 2099;          // a request number no demo or scale row uses
constexpr int BenchNumber = 999999999;

qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Measure
{
    double milliseconds = 0;
    double memoryRatio = -1;
};

Measure measure(const std::function<void()> &action, qint64 fileBytes)
{
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    action();
    Measure m;
    m.milliseconds = ms(timer);
    const qint64 peak = statusKb("VmHWM:");
    if (before > 0 && peak > 0 && fileBytes > 0)
        m.memoryRatio = double(peak - before) * 1024.0 / double(fileBytes);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessDisplay();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::addFileOption(parser, "BENCH_ATTACHMENTS_DB", QStringLiteral("/tmp/bench-list-1m.db"));
    parser.addOption({QStringLiteral("megabytes"), QStringLiteral("Size of the file."), QStringLiteral("N"), QStringLiteral("50")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs (the median is printed)."), QStringLiteral("N"), QStringLiteral("3")});
    parser.process(app);
    const QString file = parser.value(QStringLiteral("file"));
    if (!bench::databaseExists(file, "--scale 1000000"))
        return 1;
    const qint64 bytes = parser.value(QStringLiteral("megabytes")).toLongLong() * 1024 * 1024;
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    qputenv("ERP_ATTACHMENT_MAX_MB", QByteArray::number(std::max<qint64>(1, bytes / (1024 * 1024))));

    bench::warmUp();
    bench::DevelopmentDatabase db(file);
    bench::PrintedMessages messages;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Cotação de preços.bin.dat"));
    {
        QByteArray content(bytes, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / qsizetype(sizeof(quint32)));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return 1;
    }

    TF_SolicitacaoAnexos panel;
    QList<QUrl> opened;
    panel.OD_Anexos = [&](QWidget *) { return path; };
    panel.AbreArquivo = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    panel.resize(700, 300);
    panel.show();
    QCoreApplication::processEvents();

    const auto cleanUp = [&] {
        TF_SolicitacaoAnexos::ExcluiAnexos(BenchYear, BenchNumber);
        attachments::removeViewCopies();
    };
    cleanUp();
    QList<double> stored, viewed, storedMemory, viewedMemory;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        panel.LeAnexos(BenchYear, BenchNumber);
        const Measure add = measure([&] { ui::clickButton(panel.B_AdicionaAnexo); }, bytes);
        const Measure view = measure([&] { ui::clickButton(panel.B_VisualizaAnexo); }, bytes);
        stored << add.milliseconds;
        viewed << view.milliseconds;
        storedMemory << add.memoryRatio;
        viewedMemory << view.memoryRatio;
        QFile copy(opened.value(run).toLocalFile());
        QFile original(path);
        same = same && copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly) && copy.readAll() == original.readAll();
        cleanUp();
    }

    out() << QString::asprintf("%lld MB file, %d runs (medians), database %s\n", bytes / (1024 * 1024), runs, qPrintable(file));
    bench::targetLine(QStringLiteral("stored (click to the row listed)"), bench::median(stored), targetMs);
    bench::targetLine(QStringLiteral("viewed (click to the copy handed to the desktop)"), bench::median(viewed), targetMs);
    out() << QString::asprintf("%-66s %8.2f x    ratio %5.2f\n", "memory while storing (peak over before, times the size)",
                               bench::median(storedMemory), bench::median(storedMemory) / targetMemory);
    out() << QString::asprintf("%-66s %8.2f x    ratio %5.2f\n", "memory while viewing (peak over before, times the size)",
                               bench::median(viewedMemory), bench::median(viewedMemory) / targetMemory);
    out() << "copy equal to the file, byte for byte: " << (same ? "yes" : "NO") << "\n";
    return same ? 0 : 1;
}
