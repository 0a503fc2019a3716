// The listing report of a list screen's grid, read back from its PDF.

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScopeGuard>
#include <QtTest/QtTest>

#include "framework/C_EntryGrid5.h"
#include "framework/C_Listagem5.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "tests/framework/ScreenFixture.h"
#include "tests/report/PdfReader.h"
#include "tests/support/ModalDriver.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/LanguageDispatcher.h"

using testreport::PdfReader;
using GridKind = TF_Listagem5::GridKind;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A list screen over DURVO_MAT.TESTE_LISTA (ID, NOME, VALOR) whose grid has the given columns,
// put in the slot of the given kind.
class ListScreen : public TF_EntryGrid5
{
public:
    // Created by the member initialiser, so it exists before the constructor body puts it in the
    // layout. Public because the tests hand it to the listing and hide columns on it.
    ui::DataGrid *grade = new ui::DataGrid;

    // Just one of the three grid slots gets the grid, and the slot is what marks its kind:
    // ImprimePdf receives the screen and the grid but no GridKind. The window title matters too,
    // since it becomes the second half of the printed title.
    ListScreen(const QList<ui::GridColumn> &columns, GridKind kind)
    {
        setWindowTitle(QStringLiteral("Lista de Teste"));
        ClientLayout->addWidget(grade);
        grade->setColumns(columns);
        grade->setDataSource(DS_MainTable);
        // The order by ID fixes which record is on which printed line, so tests can expect row 1
        // at lines.at(2).
        MainTable->setSql(QStringLiteral("SELECT ID, NOME, VALOR FROM DURVO_MAT.TESTE_LISTA ORDER BY ID"));
        (kind == GridKind::Classic ? Grid : kind == GridKind::Table ? cxGridTV : cxGridBandTV) = grade;
    }
};

// Width is in pixels, the unit in which the tests add up column positions.
ui::GridColumn column(const QString &field, const QString &caption, int width)
{
    return {field, caption, -1, width};
}

// The x of a text's right edge and left edge on the page, in millimetres.
double rightOf(const PdfReader::Word &word) { return word.box.right() / kPointsPerMm; }
double leftOf(const PdfReader::Word &word) { return word.box.left() / kPointsPerMm; }

} // namespace

// Most tests show a ListScreen over fixture rows and then look at the report from two sides:
// CriaRelatorio lays out the bands of a TF_Listagem5 so that positions can be read from its
// elements, while ImprimePdf builds the whole document from the screen and PdfReader reads it
// back. QtTest runs each private slot as a test, and a slot ending in _data first, to supply the
// rows of its namesake.
class TestReportListing : public QObject
{
    Q_OBJECT

private slots:
    void portraitWhenTheColumnsFit();
    void landscapeForOneColumnMoreAndFooterShifted();
    void tooWideColumnLeftOutTheNextOnePrints();
    void alignmentByKindOfGrid_data();
    void alignmentByKindOfGrid();
    void hiddenColumnNeverPrinted_data();
    void hiddenColumnNeverPrinted();
    void gridWithoutQueryPrintsTitleAndFooter();
    void footerInTheActiveLanguage_data();
    void footerInTheActiveLanguage();
    void imprimeAndCtrlPOpenThePreview();
    void requestListPrintsLandscapeOrPortraitByItsShownColumns();
};

void TestReportListing::portraitWhenTheColumnsFit()
{
    ScreenFixture fx;
    // The fixture numbers the rows from 1 and gives them 10, 20 and so on as VALOR, as the
    // expected lines below show. The accented names also check that such letters survive the way
    // into the PDF and back.
    fx.addRows({QStringLiteral("Válvula Nº 3"), QStringLiteral("Ação de graças")});
    // 1 + 200 + 10 + 200 + 10 + 200 = 621 pixels: fits in 718.
    ListScreen screen({column("ID", "Chave", 200), column("NOME", "Nome", 200), column("VALOR", "Valor", 200)}, GridKind::Classic);
    QVERIFY(showActive(&screen));

    TF_Listagem5 listing;
    listing.CriaRelatorio(screen.grade, GridKind::Classic);
    QCOMPARE(listing.QuickRep1.page.orientation, report::Orientation::Portrait);
    // These are the footer's portrait positions; the landscape test expects the same numbers plus
    // 328.
    QCOMPARE(listing.QRLabel5->rect.left(), report::px(250));
    QCOMPARE(listing.QRSysData2->rect.left(), report::px(665));
    QCOMPARE(listing.ColumnHeaderBand1->elements().size(), size_t(3));

    // This call makes a report of its own from the screen; the listing object above has no part in
    // it.
    const PdfReader pdf(TF_Listagem5::ImprimePdf(screen, *screen.grade, screen.IDS_0() + screen.windowTitle()));
    QCOMPARE(pdf.pageSize(), QStringLiteral("595 x 842"));
    const QStringList lines = pdf.lines();
    QCOMPARE(lines.first(), QStringLiteral("Listagem Lista de Teste"));
    QCOMPARE(lines.at(1), QStringLiteral("Chave Nome Valor"));
    QCOMPARE(lines.at(2), QStringLiteral("1 Válvula Nº 3 10"));
    QCOMPARE(lines.at(3), QStringLiteral("2 Ação de graças 20"));
    QVERIFY2(lines.last().startsWith(QStringLiteral("DOVRENTA Software Emissão:")), qPrintable(lines.last()));
    QVERIFY(lines.last().endsWith(QStringLiteral("Página: 1")));
    // The footer's page caption is where it was designed: it ends at 662 pixels.
    QVERIFY(qAbs(rightOf(pdf.word(QStringLiteral("Página:"))) - (10 + report::px(662))) < 0.6);
}

// The widths add up to 621 + 10 + 100 = 731 pixels, 13 more than the 718 of a portrait band. The
// 328 added to the footer positions is what landscape gains: a band of 277 mm instead of 190 mm,
// and those 87 mm are about 328 pixels.
void TestReportListing::landscapeForOneColumnMoreAndFooterShifted()
{
    ScreenFixture fx;
    fx.addRows({QStringLiteral("Um")});
    // A fourth column ending at 731 pixels does not fit a portrait page.
    ListScreen screen({column("ID", "Chave", 200), column("NOME", "Nome", 200), column("VALOR", "Valor", 200),
                       column("NOME", "Repetido", 100)},
                      GridKind::Classic);
    QVERIFY(showActive(&screen));
    TF_Listagem5 listing;
    listing.CriaRelatorio(screen.grade, GridKind::Classic);
    QCOMPARE(listing.QuickRep1.page.orientation, report::Orientation::Landscape);
    QCOMPARE(listing.ColumnHeaderBand1->elements().size(), size_t(4));
    QCOMPARE(listing.QRLabel5->rect.left(), report::px(250 + 328));
    QCOMPARE(listing.QRSysData1->rect.left(), report::px(312 + 328));
    QCOMPARE(listing.QRLabel6->rect.left(), report::px(602 + 328));
    QCOMPARE(listing.QRSysData2->rect.left(), report::px(665 + 328));
    // The label at the left edge stays at zero; the shift is for the elements to its right.
    QCOMPARE(listing.QRLabel4->rect.left(), 0.0);

    // A landscape A4 page is 297 mm wide, so with a 10 mm margin the band, and with it the title,
    // ends at 287 mm.
    const PdfReader pdf(TF_Listagem5::ImprimePdf(screen, *screen.grade, QStringLiteral("Listagem Larga")));
    QCOMPARE(pdf.pageSize(), QStringLiteral("842 x 595"));
    const QStringList lines = pdf.lines();
    QCOMPARE(lines.at(1), QStringLiteral("Chave Nome Valor Repetido"));
    QCOMPARE(lines.at(2), QStringLiteral("1 Um 10 Um"));
    // The title stays against the right edge of the wider band; the page number sits near it.
    QVERIFY(qAbs(rightOf(pdf.word(QStringLiteral("Larga"))) - 287) < 1);
    // Shifted, the caption ends at 662 + 328 = 990 pixels, about 272 mm across the page. Left at
    // its portrait place it would end near 185 mm, so 240 tells the two apart.
    QVERIFY(rightOf(pdf.word(QStringLiteral("Página:"))) > 240);
}

// The second column would run from 311 to 1411 pixels, beyond even a landscape band of about 1046,
// so it is dropped. The two that remain end at 411 pixels, which portrait could hold, yet
// landscape is expected: the dropped column still counts when the orientation is chosen.
void TestReportListing::tooWideColumnLeftOutTheNextOnePrints()
{
    ScreenFixture fx;
    fx.addRows({QStringLiteral("Um")});
    ListScreen screen({column("ID", "Chave", 300), column("NOME", "Enorme", 1100), column("VALOR", "Valor", 100)}, GridKind::Table);
    QVERIFY(showActive(&screen));
    TF_Listagem5 listing;
    listing.CriaRelatorio(screen.grade, GridKind::Table);
    QCOMPARE(listing.QuickRep1.page.orientation, report::Orientation::Landscape);
    QCOMPARE(listing.ColumnHeaderBand1->elements().size(), size_t(2));
    // The left-out column's place is taken by the next one.
    QCOMPARE(listing.ColumnHeaderBand1->elements().at(1)->rect.left(), report::px(1 + 300 + 10));
    const PdfReader pdf(TF_Listagem5::ImprimePdf(screen, *screen.grade, QStringLiteral("Listagem")));
    const QStringList lines = pdf.lines();
    QCOMPARE(lines.at(1), QStringLiteral("Chave Valor"));
    QCOMPARE(lines.at(2), QStringLiteral("1 10"));
    QVERIFY(!pdf.text().contains(QStringLiteral("Enorme")));
}

// The flag concerns the text column alone; numbers are expected at the right for each kind.
void TestReportListing::alignmentByKindOfGrid_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<bool>("textRight");
    QTest::newRow("classic grid: text left") << GridKind::Classic << false;
    QTest::newRow("table view: text right") << GridKind::Table << true;
    QTest::newRow("banded view: text right") << GridKind::Banded << true;
}

// With these widths NOME takes pixels 1 to 251 and VALOR 261 to 381. The test compares word edges
// on the page with those limits plus the 10 mm margin.
void TestReportListing::alignmentByKindOfGrid()
{
    QFETCH(GridKind, kind);
    QFETCH(bool, textRight);
    ScreenFixture fx;
    fx.addRows({QStringLiteral("Curto"), QStringLiteral("Um nome bem mais comprido")});
    ListScreen screen({column("NOME", "Nome", 250), column("VALOR", "Valor", 120)}, kind);
    QVERIFY(showActive(&screen));
    // Checks that the kind found from the screen's slots is the one the constructor filled, before
    // relying on it for the PDF.
    QCOMPARE(TF_Listagem5::kindOf(screen, *screen.grade), kind);
    const PdfReader pdf(TF_Listagem5::ImprimePdf(screen, *screen.grade, QStringLiteral("Listagem")));

    // Numbers: right edges of the caption and of every value line up.
    const double valueRight = 10 + report::px(1 + 250 + 10 + 120);
    // 10 and 20 are the VALOR of the two rows. The tolerance of 0.6 mm is a little over two
    // pixels.
    for (const QString &text : {QStringLiteral("Valor"), QStringLiteral("10"), QStringLiteral("20")})
        QVERIFY2(qAbs(rightOf(pdf.word(text)) - valueRight) < 0.6, qPrintable(text));
    // Texts: against the left edge on a classic grid, the right edge on the other kinds.
    const double nameLeft = 10 + report::px(1), nameRight = 10 + report::px(1 + 250);
    // "comprido" is the last word of the longer name, so its right edge is the right edge of the
    // whole text. Its left edge lies in mid-text and says nothing about the column, hence the
    // exception for left-aligned grids.
    for (const QString &text : {QStringLiteral("Nome"), QStringLiteral("Curto"), QStringLiteral("comprido")}) {
        const PdfReader::Word word = pdf.word(text);
        if (textRight)
            QVERIFY2(qAbs(rightOf(word) - nameRight) < 0.6, qPrintable(text));
        else if (text != QStringLiteral("comprido"))
            QVERIFY2(qAbs(leftOf(word) - nameLeft) < 0.6, qPrintable(text));
    }
}

void TestReportListing::hiddenColumnNeverPrinted_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::newRow("classic grid") << GridKind::Classic;
    QTest::newRow("table view") << GridKind::Table;
    QTest::newRow("banded view") << GridKind::Banded;
}

// The hidden column has to be missing from the captions and from the rows alike: the row reads "1
// Visível", without the 10 that VALOR holds.
void TestReportListing::hiddenColumnNeverPrinted()
{
    QFETCH(GridKind, kind);
    ScreenFixture fx;
    fx.addRows({QStringLiteral("Visível")});
    ListScreen screen({column("ID", "Chave", 100), column("NOME", "Nome", 200), column("VALOR", "Oculto", 100)}, kind);
    screen.grade->setColumnVisible(QStringLiteral("VALOR"), false);
    QVERIFY(showActive(&screen));
    const PdfReader pdf(TF_Listagem5::ImprimePdf(screen, *screen.grade, QStringLiteral("Listagem")));
    const QStringList lines = pdf.lines();
    QCOMPARE(lines.at(1), QStringLiteral("Chave Nome"));
    QCOMPARE(lines.at(2), QStringLiteral("1 Visível"));
    QVERIFY(!pdf.text().contains(QStringLiteral("Oculto")));
}

// A bare grid has neither columns nor a data source, and the report must still come out as a
// single page.
void TestReportListing::gridWithoutQueryPrintsTitleAndFooter()
{
    ScreenFixture fx;
    ui::DataGrid grid;
    TF_Listagem5 listing;
    listing.CriaRelatorio(&grid, GridKind::Classic);
    // No screen is involved here to supply a title, so the test writes it into the label itself.
    listing.QRLabel1->text = QStringLiteral("Listagem Vazia");
    QVERIFY(listing.ColumnHeaderBand1->elements().empty());
    const PdfReader pdf(listing.PdfBytes());
    QCOMPARE(pdf.pageCount(), 1);
    const QStringList lines = pdf.lines();
    // Title and footer alone: an empty caption band leaves no line between them.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("Listagem Vazia"));
    QVERIFY(lines.last().startsWith(QStringLiteral("DOVRENTA Software Emissão:")));
}

// Portuguese and Spanish share the page caption, so the word for the issue date is what tells
// those two apart.
void TestReportListing::footerInTheActiveLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<QString>("page");
    QTest::newRow("Portuguese") << int(ui::LanguageDispatcher::Portuguese) << "Emissão:" << "Página:";
    QTest::newRow("Spanish") << int(ui::LanguageDispatcher::Spanish) << "Emisión:" << "Página:";
    QTest::newRow("English") << int(ui::LanguageDispatcher::English) << "Issued:" << "Page:";
}

void TestReportListing::footerInTheActiveLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, issued);
    QFETCH(QString, page);
    ScreenFixture fx;
    // The language is set before the listing is constructed. The dispatcher is one instance shared
    // by all tests, so the guard below puts Portuguese back even when a failed check returns
    // early.
    ui::LanguageDispatcher::instance()->setActiveLanguage(language);
    auto portuguese = qScopeGuard([] { ui::LanguageDispatcher::instance()->setActiveLanguage(ui::LanguageDispatcher::Portuguese); });
    TF_Listagem5 listing;
    // No grid is given to the listing: the footer's texts must be there without CriaRelatorio.
    const QString footer = PdfReader(listing.PdfBytes()).lines().last();
    QVERIFY2(footer.startsWith(QStringLiteral("DOVRENTA Software %1 ").arg(issued)), qPrintable(footer));
    QVERIFY2(footer.endsWith(QStringLiteral(" %1 1").arg(page)), qPrintable(footer));
}

// Opens the preview twice, first by the button and then by the shortcut, with the same checks for
// both.
void TestReportListing::imprimeAndCtrlPOpenThePreview()
{
    ScreenFixture fx;
    QStringList names;
    // Enough rows for at least three pages, so that the preview's page count can be seen to grow
    // beyond the first.
    for (int i = 1; i <= 120; ++i)
        names << QStringLiteral("Item %1").arg(i);
    fx.addRows(names);
    ListScreen screen({column("ID", "Chave", 100), column("NOME", "Nome", 200)}, GridKind::Banded);
    QVERIFY(showActive(&screen));

    struct Seen
    {
        QString title;
        int pages = 0;
        bool maximised = false;
    };
    QList<Seen> seen;
    // A failed QVERIFY in here leaves just the lambda, which is why the test body also counts the
    // entries in seen. The values are copied out before the dialog is closed.
    auto inspect = [&seen](QWidget *window) {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(window);
        QVERIFY(dialog);
        auto *view = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(view);
        QTRY_VERIFY(view->pageCount() > 1);   // the first page at once, then the others
        seen.append({dialog->windowTitle(), view->pageCount(), bool(dialog->windowState() & Qt::WindowMaximized)});
        dialog->close();
    };
    // Must be registered before the click, because a modal dialog holds up the calling code until
    // it closes.
    ui::whenModalOpens(inspect);
    ui::clickButton(screen.B_Print);
    // The screen has to be the active window again, with the focus inside it, for the shortcut to
    // reach its action.
    QVERIFY(showActive(&screen));
    screen.grade->setFocus();
    ui::whenModalOpens(inspect);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // Zero means that both callbacks ran, so each way did open a window.
    QCOMPARE(ui::pendingModalCallbacks(), 0);
    QCOMPARE(seen.size(), 2);
    for (const Seen &s : seen) {
        QCOMPARE(s.title, QStringLiteral("Listagem Lista de Teste"));
        QVERIFY(s.pages >= 3);
        QVERIFY(s.maximised);
    }
    QVERIFY2(fx.reportedErrors.isEmpty(), qPrintable(fx.reportedErrors.join(QLatin1Char('\n'))));
}

void TestReportListing::requestListPrintsLandscapeOrPortraitByItsShownColumns()
{
    // Declared before the screen, so the database is bound when the screen opens its queries and
    // is destroyed after it.
    testsupport::FixtureDatabase db(testsupport::FixtureDatabase::Demo);
    db.bindAlias();
    TF_SolicitacaoCompraLote screen;
    QVERIFY(showActive(&screen));
    // The request list does not offer printing itself.
    QVERIFY(screen.B_Print->isHidden());
    ui::DataGrid *grid = screen.cxGridPrincipal;
    screen.cxGridBandTV = grid;   // its grid is a banded view
    QVERIFY(screen.MainTable->recordCount() > 0);
    const QString title = screen.IDS_0() + screen.windowTitle();

    // Every column it shows: too wide for a portrait page.
    const PdfReader wide(TF_Listagem5::ImprimePdf(screen, *grid, title));
    QCOMPARE(wide.pageSize(), QStringLiteral("842 x 595"));
    QCOMPARE(wide.lines().first(), title);
    QCOMPARE(wide.images().size(), 1);   // the company's logo

    // Three columns shown: portrait, and only those three print.
    const ui::DataSetModel &model = *grid->dataModel();
    QStringList shown;
    // Keeps the first three visible columns of at most 150 pixels and hides all others. At the
    // widest they end at 1 + 3 × 150 + 2 × 10 = 471 pixels, well inside the 718 of portrait.
    for (int c = 0; c < model.columnCount(); ++c) {
        const QString field = model.column(c).fieldName;
        if (shown.size() < 3 && grid->isColumnVisible(field) && model.column(c).width <= 150)
            shown << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        else
            grid->setColumnVisible(field, false);
    }
    QCOMPARE(shown.size(), 3);
    const PdfReader narrow(TF_Listagem5::ImprimePdf(screen, *grid, title));
    QCOMPARE(narrow.pageSize(), QStringLiteral("595 x 842"));
    // The reader gives words parted by single spaces, so line breaks or double spaces in a caption
    // are evened out first.
    QCOMPARE(narrow.lines().at(1), shown.join(QLatin1Char(' ')).simplified());
    // Title and captions make two lines, each record one, and the footer the last.
    QCOMPARE(narrow.lines().size(), 2 + screen.MainTable->recordCount() + 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestReportListing)
#include "tst_report_listing.moc"
