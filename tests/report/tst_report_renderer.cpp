// The band-report renderer, read back from real PDFs with poppler's tools.

#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest/QtTest>

#include "engine/Query.h"
#include "engine/DisplayFormat.h"
#include "report/Report.h"
#include "tests/report/PdfReader.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"

using namespace report;
using testreport::PdfReader;

namespace {

// A fixed moment keeps the footer text the same on each run: it prints as 09/03/2026 14:05.
const QDateTime kPrintTime(QDate(2026, 3, 9), QTime(14, 5));

// A simple list: title in the page header, column captions, one detail line per row, footer
// with print time and "page of pages".
void buildList(Report &r)
{
    // The title is not printed on the page. It shows up as the preview's window title and in the
    // file name offered for saving.
    r.title = QStringLiteral("Lista de teste");
    r.printTime = kPrintTime;
    // The band names are keys: a test can fetch a band later with band("Cabecalho") or
    // band("Rodape") to change its options.
    Band &header = r.addBand(BandType::PageHeader, 12, QStringLiteral("Cabecalho"));
    // bandWidth() is read here and now, so paper and orientation have to be set before buildList
    // is called; a later change would not move these elements.
    header.addLabel({0, 0, r.bandWidth(), 8}, QStringLiteral("Relação de Materiais"), {{}, 14, true, false, Qt::AlignRight | Qt::AlignVCenter});
    header.addLine({0, 10, r.bandWidth(), 10});
    Band &columns = r.addBand(BandType::ColumnHeader, 6, QStringLiteral("Colunas"));
    columns.background = QColor(192, 192, 192);
    columns.addLabel({0, 0, 30, 6}, QStringLiteral("Código"), {{}, 9, true});
    columns.addLabel({32, 0, 100, 6}, QStringLiteral("Descrição"), {{}, 9, true});
    columns.addLabel({134, 0, 40, 6}, QStringLiteral("Preço"), {{}, 9, true, false, Qt::AlignRight | Qt::AlignVCenter});
    Band &detail = r.addBand(BandType::Detail, 5, QStringLiteral("Detalhe"));
    // Written in lower case on purpose of the check: the row source calls the column CODIGO, and
    // the field must still find it.
    detail.addField({0, 0, 30, 5}, QStringLiteral("codigo"), {}, {{}, 9});
    detail.addField({32, 0, 100, 5}, QStringLiteral("DESCRICAO"), {}, {{}, 9});
    // The picture has one section for positive and one for negative numbers. The column ends at
    // 134 + 40 = 174 mm, inside the 190 mm of a portrait A4 band.
    detail.addField({134, 0, 40, 5}, QStringLiteral("PRECO"), QStringLiteral("#,0.00;-#,0.00"), {{}, 9, false, false, Qt::AlignRight | Qt::AlignVCenter});
    Band &footer = r.addBand(BandType::PageFooter, 8, QStringLiteral("Rodape"));
    // The element's text is printed in front of the system value, giving "Emissão: 09/03/2026
    // 14:05" here and "Página: 1 / 3" for the element below.
    footer.addSystemData({0, 2, 60, 5}, SystemData::PrintDateTime, {}, {{}, 8}).text = QStringLiteral("Emissão: ");
    footer.addSystemData({r.bandWidth() - 40, 2, 40, 5}, SystemData::PageNumberOfCount, {}, {{}, 8, false, false, Qt::AlignRight | Qt::AlignVCenter})
        .text = QStringLiteral("Página: ");
}

// Row i holds i, "Material número i" and i × 1000.5, so a test can work out any line from its
// number alone: row 3 has the price 3001.5. Such halves are exact in binary, so rounding cannot
// blur the expected text. A count of zero gives a source with columns but no rows.
std::unique_ptr<TableRows> materials(int count)
{
    auto rows = std::make_unique<TableRows>(QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("PRECO")},
                                            QList<QVariantList>{});
    for (int i = 1; i <= count; ++i)
        rows->append({i, QStringLiteral("Material número %1").arg(i), i * 1000.5});
    return rows;
}

} // namespace

// Each rendering test puts bands and elements into a Report, gives it rows, renders it with
// toPdf() and checks what PdfReader finds in the result. Rows come through setRowSource as a
// function that makes a new source, so pageCount() and toPdf() on the same report can each go
// through the data from the start. The format tests call the engine's functions directly.
class TestReportRenderer : public QObject
{
    Q_OBJECT

private slots:
    void pagesCarryHeadersFootersAndRowsInOrder();
    void paperAndOrientation_data();
    void paperAndOrientation();
    void fontsAreEmbedded();
    void numberFormats_data();
    void numberFormats();
    void dateFormats();
    void memoWrapsGrowsItsBandAndSplitsAcrossPages();
    void elementsFollowAGrowingMemo();
    void longFieldTextIsCutShortNotOverlapping();
    void checkBoxesAndImagesShowOnThePage();
    void groupBandsFrameEachGroup();
    void firstAndLastPageOptionsAndEmptyReport();
    void rowsFromEngineQueryAndItemModel();
    void previewOpensMaximisedFittedWithPdfSave();
    void pdfFileWrittenOrRefused();
};

void TestReportRenderer::pagesCarryHeadersFootersAndRowsInOrder()
{
    Report r;
    buildList(r);
    // An A4 page keeps about 250 mm for details after margins, header, captions and footer, some
    // 50 rows of 5 mm, so 130 rows need three pages.
    r.setRowSource([] { return materials(130); });
    const int pages = r.pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const PdfReader pdf(r.toPdf());
    QCOMPARE(pdf.pageCount(), pages);

    // Runs on across the pages instead of starting again on each, so a row lost or repeated at a
    // page break shows as a mismatch.
    int nextRow = 1;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pdf.lines(page);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("Relação de Materiais"));
        QCOMPARE(lines.at(1), QStringLiteral("Código Descrição Preço"));
        QCOMPARE(lines.last(), QStringLiteral("Emissão: 09/03/2026 14:05 Página: %1 / %2").arg(page).arg(pages));
        // Every detail line of the page, in row order, with its formatted price.
        for (int i = 2; i < lines.size() - 1; ++i) {
            // Both %1 are filled by the first arg() and %2 by the second. Row 3 gives "3 Material
            // número 3 3.001,50".
            const QString expected = QStringLiteral("%1 Material número %1 %2")
                                         .arg(nextRow)
                                         .arg(dbe::formatNumber(nextRow * 1000.5, QStringLiteral("#,0.00")));
            QCOMPARE(lines.at(i), expected);
            ++nextRow;
        }
    }
    // One past the last row: all 130 were met.
    QCOMPARE(nextRow, 131);
    // Reading order of the drawn text: the title before the captions before the first row.
    const QString raw = pdf.rawText();
    QVERIFY(raw.indexOf(QStringLiteral("Relação")) < raw.indexOf(QStringLiteral("Código")));
    // The space after the 1 keeps rows 10 to 19 and 100 to 130 from matching.
    QVERIFY(raw.indexOf(QStringLiteral("Código")) < raw.indexOf(QStringLiteral("Material número 1 ")));
}

void TestReportRenderer::paperAndOrientation_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<QString>("points");
    QTest::addColumn<double>("bandWidth");
    QTest::newRow("A4 portrait") << Paper::A4 << Orientation::Portrait << "595 x 842" << 190.0;
    QTest::newRow("A4 landscape") << Paper::A4 << Orientation::Landscape << "842 x 595" << 277.0;
    QTest::newRow("Letter portrait") << Paper::Letter << Orientation::Portrait << "612 x 792" << 195.9;
    QTest::newRow("Letter landscape") << Paper::Letter << Orientation::Landscape << "792 x 612" << 259.4;
}

void TestReportRenderer::paperAndOrientation()
{
    QFETCH(Paper, paper);
    QFETCH(Orientation, orientation);
    QFETCH(QString, points);
    QFETCH(double, bandWidth);
    Report r;
    // Set before the first bandWidth() call, which depends on both.
    r.page.paper = paper;
    r.page.orientation = orientation;
    QCOMPARE(r.bandWidth(), bandWidth);
    Band &detail = r.addBand(BandType::Detail, 6);
    // A label at the right edge of the band prints whole: the page is as wide as it claims.
    detail.addLabel({r.bandWidth() - 30, 0, 30, 6}, QStringLiteral("Direita"), {{}, 10, false, false, Qt::AlignRight | Qt::AlignVCenter});
    // A single row makes the detail band, and with it the label, print exactly once.
    r.setRowSource([] { return materials(1); });
    const PdfReader pdf(r.toPdf());
    QCOMPARE(pdf.pageSize(), points);
    QCOMPARE(pdf.lines(), QStringList{QStringLiteral("Direita")});
    // Its ink ends at the right margin (10 mm from the page's edge).
    const int dpi = 100;
    const QImage image = pdf.pageImage(1, dpi);
    const double pageWidth = r.page.pageSize().width();
    // The first strip covers the last 6 mm before the right margin and must hold some ink. The
    // second starts half a millimetre inside the margin, to allow for smoothed edges, and must be
    // blank. Both begin at 10 mm from the top, where the band lies.
    QVERIFY(testreport::darkShare(image, {pageWidth - 16, 10, 6, 6}, dpi) > 0);
    QCOMPARE(testreport::darkShare(image, {pageWidth - 9.5, 10, 9, 6}, dpi), 0.0);
}

void TestReportRenderer::fontsAreEmbedded()
{
    Report r;
    buildList(r);
    r.setRowSource([] { return materials(3); });
    const PdfReader pdf(r.toPdf());
    const QStringList fonts = pdf.fonts();
    QVERIFY(!fonts.isEmpty());
    for (const QString &row : fonts) {
        // Columns: name, type, encoding, emb, sub, uni, object, ID.
        const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(cells.size() >= 7, qPrintable(row));
        QVERIFY2(cells.at(cells.size() - 5) == QStringLiteral("yes"), qPrintable(row));   // embedded
        // Font names in a PDF carry no spaces, so they are taken out of the family name. A subset
        // font also has a prefix, hence contains() and not a comparison of the whole name.
        QVERIFY2(row.contains(defaultFontFamily().remove(QLatin1Char(' '))), qPrintable(row));
    }
}

// Sections of a picture are parted by semicolons: positive, negative, zero. In the picture the
// comma asks for grouping and the point marks the decimals; in the output the point groups and the
// comma parts the decimals, so 1234567.891 becomes 1.234.567,89.
void TestReportRenderer::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    QTest::newRow("grouping and two decimals") << 1234567.891 << money << "1.234.567,89";
    QTest::newRow("ten thousand") << 10000.0 << money << "10.000,00";
    // The minus sign comes from the second section itself, which is applied to the absolute value.
    // Where that section is missing, as for -42 below, the sign is put in front of the first
    // section's result.
    QTest::newRow("negative section") << -1500.0 << money << "-1.500,00";
    // Without a third section, zero is formatted by the first one.
    QTest::newRow("zero keeps its zeros") << 0.0 << money << "0,00";
    QTest::newRow("below one") << 0.5 << money << "0,50";
    // Each # after the point is a digit printed when needed. For a whole number the decimal comma
    // goes as well, so 3.0 gives "3".
    QTest::newRow("optional decimals") << 2.5 << "0.###" << "2,5";
    QTest::newRow("whole with optional decimals") << 3.0 << "0.###" << "3";
    QTest::newRow("no negative section") << -42.0 << "#,##0" << "-42";
    QTest::newRow("zero section") << 0.0 << "#,0.00;-#,0.00;zero" << "zero";
    QTest::newRow("literal around digits") << 7.0 << "R$ #,0.00" << "R$ 7,00";
    // 1.125 is exact in binary, so this is a true tie and not a rounding accident. Rounding half
    // to even would give 1,12.
    QTest::newRow("rounds half up at two decimals") << 1.125 << money << "1,13";
}

void TestReportRenderer::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, text);
    QCOMPARE(dbe::formatNumber(value, picture), text);
}

// Day, month, hour and minute all differ in this moment, so mixing up MM and mm would show.
void TestReportRenderer::dateFormats()
{
    const QDateTime moment(QDate(2026, 1, 31), QTime(8, 7));
    QCOMPARE(dbe::formatValue(moment, QStringLiteral("dd/MM/yyyy hh:mm")), QStringLiteral("31/01/2026 08:07"));
    // Without a picture the time is printed with its seconds, but a time of exactly midnight is
    // left out, as the next line expects.
    QCOMPARE(dbe::formatValue(moment), QStringLiteral("31/01/2026 08:07:00"));
    QCOMPARE(dbe::formatValue(QDateTime(QDate(2026, 1, 31), QTime(0, 0))), QStringLiteral("31/01/2026"));
    // Numbers without a picture get as many decimals as they need, with a decimal comma.
    QCOMPARE(dbe::formatValue(QVariant(12.0)), QStringLiteral("12"));
    QCOMPARE(dbe::formatValue(QVariant(12.25)), QStringLiteral("12,25"));
    // A null value prints as nothing, not as a zero or a placeholder.
    QCOMPARE(dbe::formatValue(QVariant()), QString());
}

void TestReportRenderer::memoWrapsGrowsItsBandAndSplitsAcrossPages()
{
    // A memo 35 mm wide with a 2000-character text: taller than a page.
    QStringList words;
    // The words are numbered, so each is unique and a lost, repeated or misplaced one can be
    // noticed.
    for (int i = 0; words.join(QLatin1Char(' ')).size() < 2000; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    // Cutting at 2000 characters may split a word, so the last piece is dropped and whole words
    // remain. The list is then taken again from the text, to match exactly what the memo is given.
    const QString longText = words.join(QLatin1Char(' ')).left(2000).section(QLatin1Char(' '), 0, -2);
    words = longText.split(QLatin1Char(' '));

    Report r;
    r.page.paper = Paper::Letter;
    r.printTime = kPrintTime;
    Band &footer = r.addBand(BandType::PageFooter, 6);
    footer.addSystemData({0, 0, 50, 5}, SystemData::PageNumber).text = QStringLiteral("Pag. ");
    // Designed 10 mm high, the band has to grow with its memo and go on over the next page.
    Band &detail = r.addBand(BandType::Detail, 10);
    detail.addField({0, 0, 20, 5}, QStringLiteral("CODIGO"));
    detail.addMemo({100, 0, 35, 10}, QStringLiteral("OBS"), {{}, 12});
    r.setRowSource([longText] {
        return std::make_unique<TableRows>(QStringList{QStringLiteral("CODIGO"), QStringLiteral("OBS")},
                                           QList<QVariantList>{{QStringLiteral("PRIMEIRO"), longText},
                                                               {QStringLiteral("SEGUNDO"), QStringLiteral("curto")}});
    });
    const PdfReader pdf(r.toPdf());
    QVERIFY2(pdf.pageCount() >= 2, qPrintable(pdf.info()));

    // Every word once, in order, across the pages; the following row after the memo's end.
    const QStringList read = pdf.words();
    // The filter leaves out what is printed between two parts of the memo, such as the page
    // footers.
    QStringList memoWords;
    for (const QString &w : read) {
        if (w.startsWith(QStringLiteral("palavra")))
            memoWords << w;
    }
    // Comparing the whole lists checks order, gaps and repeats at the page break in one go.
    QCOMPARE(memoWords, words);
    const qsizetype lastMemoWord = read.lastIndexOf(words.last());
    QVERIFY(read.indexOf(QStringLiteral("PRIMEIRO")) < read.indexOf(words.first()));
    QVERIFY(lastMemoWord < read.indexOf(QStringLiteral("SEGUNDO")));
    // No memo line runs into the footer: each page's last line is its footer.
    for (int page = 1; page <= pdf.pageCount(); ++page)
        QCOMPARE(pdf.lines(page).last(), QStringLiteral("Pag. %1").arg(page));
}

// shiftRelativeTo names the elements that push another one down as they grow. The test has one
// label that follows the memo, one beside it that has no such link, and one linked to both of
// them.
void TestReportRenderer::elementsFollowAGrowingMemo()
{
    Report r;
    Band &detail = r.addBand(BandType::Detail, 20);
    // Designed for a single line of 5 mm, while its ten words need several lines at a width of 30
    // mm. The references to these elements are still used after more have been added, so a band
    // must keep its elements at fixed addresses.
    Element &memo = detail.addMemo({0, 0, 30, 5}, QStringLiteral("TEXTO"));
    Element &fixed = detail.addLabel({40, 6, 40, 5}, QStringLiteral("Fixo"));
    Element &below = detail.addLabel({0, 6, 30, 5}, QStringLiteral("Abaixo"));
    below.shiftRelativeTo = {&memo};
    // Below the lower of two: the growing memo's follower and a label that stays.
    detail.addLabel({0, 12, 30, 5}, QStringLiteral("Depois")).shiftRelativeTo = {&fixed, &below};
    // Prints after the detail band, so "Fim" coming last shows that the band's height grew with
    // its contents.
    Band &next = r.addBand(BandType::Summary, 5);
    next.addLabel({0, 0, 30, 5}, QStringLiteral("Fim"));
    r.setRowSource([] {
        return std::make_unique<TableRows>(QStringList{QStringLiteral("TEXTO")},
                                           QList<QVariantList>{{QStringLiteral("um dois três quatro cinco seis sete oito nove dez")}});
    });
    const PdfReader pdf(r.toPdf());
    const QStringList lines = pdf.lines();
    // The memo takes several lines; what follows it moves below, the rest stays, the band grows.
    const qsizetype last = lines.indexOf(QRegularExpression(QStringLiteral(".*\\bdez\\b.*")));
    // An index of 2 or more means that the memo took at least three lines.
    QVERIFY2(last >= 2, qPrintable(lines.join(QLatin1Char('|'))));
    // The search for a regular expression in a string list must match the whole entry, hence the
    // leading ".*": the label shares its line with some of the memo's words.
    QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".*Fixo$"))) <= last);
    QCOMPARE(lines.mid(last + 1), (QStringList{"Abaixo", "Depois", "Fim"}));
    // Designed 6 mm apart, the two labels must still be more than 5 mm, about 14 points, apart. So
    // the third label moved along with the lower of its two neighbours.
    QVERIFY(pdf.word(QStringLiteral("Depois")).box.top() - pdf.word(QStringLiteral("Abaixo")).box.top() > 5 * 72 / 25.4);
}

// A field, unlike a memo, stays on one line. The first ends at 25 mm and its neighbour starts at
// 26, so the 200 letters have to be cut within the frame, with an ellipsis to mark the cut.
void TestReportRenderer::longFieldTextIsCutShortNotOverlapping()
{
    Report r;
    Band &detail = r.addBand(BandType::Detail, 6);
    detail.addField({0, 0, 25, 6}, QStringLiteral("A"));
    detail.addField({26, 0, 30, 6}, QStringLiteral("B"));
    r.setRowSource([] {
        return std::make_unique<TableRows>(QStringList{QStringLiteral("A"), QStringLiteral("B")},
                                           QList<QVariantList>{{QString(200, QLatin1Char('x')), QStringLiteral("vizinho")}});
    });
    const PdfReader pdf(r.toPdf());
    const QStringList lines = pdf.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral("… vizinho")), qPrintable(lines.first()));
    // Guards against text that is merely hidden: the letters beyond the frame must not be in the
    // PDF at all.
    QVERIFY(lines.first().count(QLatin1Char('x')) < 30);
}

void TestReportRenderer::checkBoxesAndImagesShowOnThePage()
{
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    Report r;
    Band &header = r.addBand(BandType::PageHeader, 20);
    header.addImage({0, 0, 40, 15}, red);
    Band &detail = r.addBand(BandType::Detail, 8);
    detail.addCheckBox({0, 0, 40, 8}, QStringLiteral("PRIORIDADE")).text = QStringLiteral("Prioridade");
    // Bound to no field: the function below is asked for each row and ticks the box when TIPO is
    // 2.
    Element &computed = detail.addCheckBox({50, 0, 40, 8}, {});
    computed.text = QStringLiteral("Aplicação Direta");
    computed.value = [](const Row &row) { return row.value(QStringLiteral("TIPO")).toInt() == 2; };
    r.setRowSource([] {
        return std::make_unique<TableRows>(QStringList{QStringLiteral("PRIORIDADE"), QStringLiteral("TIPO")},
                                           QList<QVariantList>{{1, 1}, {0, 2}});
    });
    const PdfReader pdf(r.toPdf());
    // The captions read the same whether a box is ticked or not, so the ticks have to be looked
    // for in the page image.
    QCOMPARE(pdf.lines(), (QStringList{QStringLiteral("Prioridade Aplicação Direta"), QStringLiteral("Prioridade Aplicação Direta")}));
    const int dpi = 150;
    const QImage page = pdf.pageImage(1, dpi);
    // The picture is stretched to its frame.
    const QColor inside = page.pixelColor(int(30 * dpi / 25.4), int(17 * dpi / 25.4));
    // The sampled point, 30 by 17 mm on the page, lies 20 by 7 mm inside the picture's 40 by 15 mm
    // frame, close to its middle.
    QVERIFY2(inside.red() > 240 && inside.green() < 16 && inside.blue() < 16, qPrintable(inside.name()));
    // Row 1 (priority, type 1) ticks the first box, row 2 (no priority, type 2) the second; inside an unticked box it is white.
    const double box = 3.2, inner = 1.6;
    // Takes the left edge of a box and the top of its row. The box is centred in the 8 mm band, so
    // the sample is a 1.6 mm square around y + 4, set in 0.8 mm from the left edge to leave out
    // the outline. For x = 10 and y = 30 it covers 10.8 to 12.4 by 33.2 to 34.8 mm.
    auto tickInk = [&](double x, double y) {
        return testreport::darkShare(page, {x + (box - inner) / 2, y + 4 - inner / 2, inner, inner}, dpi);
    };
    const double top = 10 + 20;   // margin + header
    // The first box stands at the 10 mm margin and the second 50 mm further, at 60. The next row
    // is 8 mm lower, the height of the detail band.
    QVERIFY(tickInk(10, top) > 0.05);
    QCOMPARE(tickInk(60, top), 0.0);
    QCOMPARE(tickInk(10, top + 8), 0.0);
    QVERIFY(tickInk(60, top + 8) > 0.05);
    // One picture object serves every page.
    QCOMPARE(pdf.images().size(), 1);
}

void TestReportRenderer::groupBandsFrameEachGroup()
{
    Report r;
    Band &group = r.addBand(BandType::GroupHeader, 6);
    // A new group begins when this field's value changes from one row to the next; the rows below
    // come with equal values side by side.
    group.groupField = QStringLiteral("GRUPO");
    group.addField({0, 0, 60, 6}, QStringLiteral("GRUPO")).text = QStringLiteral("Grupo ");
    Band &detail = r.addBand(BandType::Detail, 5);
    detail.addField({10, 0, 60, 5}, QStringLiteral("ITEM"));
    // The footer of group A is due when the next row already belongs to B, and it must still print
    // "Fim A", the value of the group just ended.
    Band &groupEnd = r.addBand(BandType::GroupFooter, 6);
    groupEnd.groupField = QStringLiteral("GRUPO");
    groupEnd.addField({0, 0, 60, 6}, QStringLiteral("GRUPO")).text = QStringLiteral("Fim ");
    Band &summary = r.addBand(BandType::Summary, 6);
    summary.addLabel({0, 0, 60, 6}, QStringLiteral("Total geral"));
    r.setRowSource([] {
        return std::make_unique<TableRows>(QStringList{QStringLiteral("GRUPO"), QStringLiteral("ITEM")},
                                           QList<QVariantList>{{QStringLiteral("A"), QStringLiteral("a1")},
                                                               {QStringLiteral("A"), QStringLiteral("a2")},
                                                               {QStringLiteral("B"), QStringLiteral("b1")}});
    });
    const PdfReader pdf(r.toPdf());
    // The last group is closed by the end of the rows, and its footer comes before the summary.
    QCOMPARE(pdf.lines(), (QStringList{"Grupo A", "a1", "a2", "Fim A", "Grupo B", "b1", "Fim B", "Total geral"}));
}

void TestReportRenderer::firstAndLastPageOptionsAndEmptyReport()
{
    Report r;
    buildList(r);
    r.setRowSource([] { return materials(0); });
    // An empty report prints its page bands on one page.
    {
        const PdfReader pdf(r.toPdf());
        QCOMPARE(pdf.pageCount(), 1);
        QCOMPARE(pdf.lines(), (QStringList{"Relação de Materiais", "Código Descrição Preço", "Emissão: 09/03/2026 14:05 Página: 1 / 1"}));
    }
    // With this off, a report without rows has no pages at all. It stays off below, where it makes
    // no difference because there are rows.
    r.printIfEmpty = false;
    QCOMPARE(r.pageCount(), 0);

    r.setRowSource([] { return materials(130); });
    // The options are changed on the bands already built, and the next toPdf() takes them into
    // account.
    r.band(QStringLiteral("Cabecalho"))->printOnFirstPage = false;
    r.band(QStringLiteral("Rodape"))->printOnLastPage = false;
    const PdfReader pdf(r.toPdf());
    const int pages = pdf.pageCount();
    QVERIFY(pages >= 3);
    QVERIFY(!pdf.text(1).contains(QStringLiteral("Relação de Materiais")));
    QVERIFY(pdf.text(2).contains(QStringLiteral("Relação de Materiais")));
    // The last page prints no footer but is still part of the total shown on the page before it.
    QVERIFY(pdf.text(pages - 1).contains(QStringLiteral("Página: %1 / %2").arg(pages - 1).arg(pages)));
    QVERIFY(!pdf.text(pages).contains(QStringLiteral("Página:")));
}

void TestReportRenderer::rowsFromEngineQueryAndItemModel()
{
    testsupport::FixtureDatabase db;
    db.bindAlias();
    // The inserts name the fixture's own table DURVO_MAT__MATERIAL, while the query below says
    // DURVO_MAT.MATERIAL; the expected lines need both to reach the same table.
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME) VALUES (?1, ?2)"), {10, QStringLiteral("Válvula Nº 3")});
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME) VALUES (?1, ?2)"), {20, QStringLiteral("Ação")});
    dbe::Query query;
    query.setSql(QStringLiteral("SELECT CODIGO_MATERIAL, NOME FROM DURVO_MAT.MATERIAL ORDER BY CODIGO_MATERIAL"));
    query.open();
    query.next();   // the report reads every row wherever the query stands, and leaves it there

    Report fromQuery;
    Band &detail = fromQuery.addBand(BandType::Detail, 5);
    // Lower case again: the field must find CODIGO_MATERIAL in the query and, further down, in the
    // model.
    detail.addField({0, 0, 20, 5}, QStringLiteral("codigo_material"));
    detail.addField({25, 0, 80, 5}, QStringLiteral("NOME"));
    // The report gets the address of a local query, which therefore has to stay alive and open
    // while the report renders.
    fromQuery.setQuery(&query);
    QCOMPARE(PdfReader(fromQuery.toPdf()).lines(), (QStringList{"10 Válvula Nº 3", "20 Ação"}));
    // Opened at record 1 and moved on once, the query must still be at record 2 after the report
    // has read all rows.
    QCOMPARE(query.recNo(), 2);

    QStandardItemModel model(2, 2);
    // The header labels serve as field names, so they have to match the names the bands ask for.
    model.setHorizontalHeaderLabels({QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME")});
    model.setData(model.index(0, 0), 7);
    model.setData(model.index(0, 1), QStringLiteral("Parafuso"));
    model.setData(model.index(1, 0), 8);
    model.setData(model.index(1, 1), QStringLiteral("Porca"));
    // Takes the place of the query: the same bands now print the model's rows. The model is
    // captured by reference and must outlive the rendering.
    fromQuery.setRowSource([&model] { return std::make_unique<ModelRows>(model); });
    QCOMPARE(PdfReader(fromQuery.toPdf()).lines(), (QStringList{"7 Parafuso", "8 Porca"}));
}

void TestReportRenderer::previewOpensMaximisedFittedWithPdfSave()
{
    Report r;
    buildList(r);
    r.setRowSource([] { return materials(130); });
    // The dialog deletes itself when closed, so neither it nor the view and action found in it may
    // be used after the close() at the end.
    QPrintPreviewDialog *dialog = r.createPreview();
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(dialog->windowState() & Qt::WindowMaximized);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Lista de teste"));
    auto *view = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(view);
    QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitInView);
    auto *save = dialog->findChild<QAction *>(QStringLiteral("SalvarPdf"));
    QVERIFY(save);
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    // On the preview's toolbar, announced by its caption.
    QToolButton *saveButton = nullptr;
    // The button is found through its default action, which shows that the action is really on a
    // toolbar and not just a child of the dialog.
    for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
        if (button->defaultAction() == save)
            saveButton = button;
    }
    QVERIFY(saveButton);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(saveButton);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Salvar PDF"));
    // The first page shows at once; the others follow once it was painted.
    dialog->show();
    // Checked right after show(), before the event loop has run on; the line below then waits for
    // the remaining pages.
    QCOMPARE(view->pageCount(), 1);
    QTRY_COMPARE(view->pageCount(), r.pageCount());
    QCOMPARE(view->orientation(), QPageLayout::Portrait);
    // Printing from the preview prints every page.
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("impresso.pdf")));
    // This signal is how the dialog asks for a printer to be painted. A real printer must get the
    // whole report, not the single page the preview starts with.
    emit dialog->paintRequested(&printer);
    QFile printed(printer.outputFileName());
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const PdfReader pdf(printed.readAll());
    QCOMPARE(pdf.pageCount(), r.pageCount());
    QCOMPARE(pdf.lines(r.pageCount()).last(), QStringLiteral("Emissão: 09/03/2026 14:05 Página: 3 / 3"));

    // "Salvar PDF" offers PDF files only, under the report's title; the name typed gets ".pdf".
    QString offered;
    // Registered before trigger(), since the file dialog holds up that call until it closes. The
    // captured locals are alive for all that time.
    ui::whenModalOpens([&](QWidget *window) {
        auto *files = qobject_cast<QFileDialog *>(window);
        QVERIFY(files);
        offered = files->selectedNameFilter() + QLatin1Char('|') + files->nameFilters().join(QLatin1Char(';'));
        QVERIFY(files->selectedFiles().value(0).endsWith(QStringLiteral("Lista de teste.pdf")));
        // Typed without an extension, so that the ".pdf" of the file opened below must have been
        // added on saving.
        files->selectFile(folder.filePath(QStringLiteral("salvo")));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call
        // still reaches the file dialog's own version.
        static_cast<QDialog *>(files)->accept();   // the dialog's own accept, as its Save button
    });
    save->trigger();
    QCOMPARE(ui::pendingModalCallbacks(), 0);
    QCOMPARE(offered, QStringLiteral("Arquivos PDF (*.pdf)|Arquivos PDF (*.pdf)"));
    QFile saved(folder.filePath(QStringLiteral("salvo.pdf")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(PdfReader(saved.readAll()).pageCount(), r.pageCount());
    dialog->close();
}

// writePdf reports its outcome by its return value and puts the reason for a failure into the
// string passed in.
void TestReportRenderer::pdfFileWrittenOrRefused()
{
    Report r;
    buildList(r);
    r.setRowSource([] { return materials(2); });
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("lista.pdf"));
    QString error;
    QVERIFY(r.writePdf(name, &error));
    QFile written(name);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Every PDF file begins with these characters.
    QVERIFY(written.readAll().startsWith("%PDF-"));
    // The folders in this path do not exist, and writePdf is expected to fail rather than create
    // them.
    QVERIFY(!r.writePdf(folder.filePath(QStringLiteral("no/such/folder/lista.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

// A GUI application object is needed for fonts as well as for the preview dialog.
QTEST_MAIN(TestReportRenderer)
#include "tst_report_renderer.moc"
