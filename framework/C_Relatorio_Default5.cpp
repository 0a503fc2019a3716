/*
 * Lays out the standard report page, with logo and title in the header and product label, print
 * time and page number in the footer, and offers it as a preview or as PDF. The constructor fixes
 * the page, creates both bands and ends with the translated texts; derived reports then add bands
 * or change these elements. Both outputs first call QuickRepBeforePrint, which loads the logo, so
 * reports that are never printed do not fetch it.
 */
#include "framework/C_Relatorio_Default5.h"

#include "data/Utilities.h"

using report::px;

namespace {

// Designed in pixels on a 718-pixel band (A4 portrait less its margins).
constexpr double kHeaderHeight = 56;
// These positions and sizes are pixels and go through px() where they are used; only the two point
// sizes further down are passed as they are.
constexpr double kFooterHeight = 33;
constexpr double kLogoWidth = 145;
constexpr double kLogoHeight = 47;
constexpr double kTextHeight = 17;
constexpr double kTitleTop = 8;
constexpr double kTitleHeight = 26;
constexpr double kTitleLeft = 150;
constexpr double kLineUnderHeader = 52;
constexpr double kFooterTextTop = 8;
constexpr double kProductWidth = 200;
constexpr double kIssueLabelLeft = 250;
constexpr double kIssueLabelWidth = 55;
constexpr double kIssueLeft = 312;
constexpr double kIssueWidth = 130;
// The page label is placed by its right edge: it spans 602 to 662, and the number starts at 665, 3
// pixels on. The number's 53 pixels end at 718, the full portrait width, so widening either one
// means moving the other.
constexpr double kPageLabelRight = 662;
constexpr double kPageLabelWidth = 60;
constexpr double kPageNumberLeft = 665;
constexpr double kPageNumberWidth = 53;

constexpr double kTitlePoints = 14;
constexpr double kFooterPoints = 10;

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *parent) : QObject(parent)
{
    QuickRep1.page.paper = report::Paper::A4;
    QuickRep1.page.orientation = report::Orientation::Portrait;
    QuickRep1.page.margins = QMarginsF(10, 10, 10, 10);
    QuickRep1.printIfEmpty = true;
    // Read only after paper, orientation and margins are set, because the title and both lines
    // take their right edge from it.
    const double width = QuickRep1.bandWidth();

    QRBand2 = &QuickRep1.addBand(report::BandType::PageHeader, px(kHeaderHeight), QStringLiteral("QRBand2"));
    QRBand2->printOnFirstPage = true;
    QRImage1 = &QRBand2->addImage({0, 0, px(kLogoWidth), px(kLogoHeight)});
    QRImage1->name = QStringLiteral("QRImage1");
    QRLabel1 = &QRBand2->addLabel({px(kTitleLeft), px(kTitleTop), width - px(kTitleLeft), px(kTitleHeight)}, {},
                                  {{}, kTitlePoints, false, false, kRight});
    QRLabel1->name = QStringLiteral("QRLabel1");
    QRShape2 = &QRBand2->addLine({0, px(kLineUnderHeader), width, px(kLineUnderHeader)});
    QRShape2->name = QStringLiteral("QRShape2");
    // The callback captures this; it is stored inside QuickRep1, a member, so it does not outlive
    // the object. It reaches the same loader as QuickRepBeforePrint, where the tag makes the
    // second call do nothing.
    QRBand2->beforePrint = [this](report::Band &, const report::Row &) { QRBand2BeforePrint(); };

    QRBand4 = &QuickRep1.addBand(report::BandType::PageFooter, px(kFooterHeight), QStringLiteral("QRBand4"));
    QRBand4->printOnLastPage = true;
    ShapeRodape = &QRBand4->addLine({0, px(1), width, px(1)});
    ShapeRodape->name = QStringLiteral("ShapeRodape");
    const report::TextStyle footerLeft{{}, kFooterPoints, false, false, kLeft};
    const report::TextStyle footerRight{{}, kFooterPoints, false, false, kRight};
    // Fixed text, given here and not in retranslate, so it stays the same in every language.
    QRLabel4 = &QRBand4->addLabel({0, px(kFooterTextTop), px(kProductWidth), px(kTextHeight)},
                                  QStringLiteral("DOVRENTA Software"), footerLeft);
    QRLabel4->name = QStringLiteral("QRLabel4");
    QRLabel5 = &QRBand4->addLabel({px(kIssueLabelLeft), px(kFooterTextTop), px(kIssueLabelWidth), px(kTextHeight)}, {},
                                  footerLeft);
    QRLabel5->name = QStringLiteral("QRLabel5");
    QRSysData1 = &QRBand4->addSystemData({px(kIssueLeft), px(kFooterTextTop), px(kIssueWidth), px(kTextHeight)},
                                         report::SystemData::PrintDateTime, QStringLiteral("dd/MM/yyyy hh:mm:ss"),
                                         footerLeft);
    QRSysData1->name = QStringLiteral("QRSysData1");
    QRLabel6 = &QRBand4->addLabel({px(kPageLabelRight - kPageLabelWidth), px(kFooterTextTop), px(kPageLabelWidth), px(kTextHeight)},
                                  {}, footerRight);
    QRLabel6->name = QStringLiteral("QRLabel6");
    QRSysData2 = &QRBand4->addSystemData({px(kPageNumberLeft), px(kFooterTextTop), px(kPageNumberWidth), px(kTextHeight)},
                                         report::SystemData::PageNumber, {}, footerLeft);
    QRSysData2->name = QStringLiteral("QRSysData2");
    // Called from the constructor, this runs the version of this class even when a derived report
    // overrides it.
    retranslate();
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

// Overwrites the title with the default text, so a report with its own title has to set it after
// this has run, as the listing does.
void TF_Relatorio_Default5::retranslate()
{
    QuickRep1.title = tr("Visualização");
    QRLabel1->text = tr("Título do Relatório");
    QRLabel5->text = tr("Emissão:");
    QRLabel6->text = tr("Página:");
}

// The orientation is changed first because bandWidth depends on it. Only right edges move: the
// title keeps its left edge and grows wider. The footer's date and page fields stay where they
// are, and a report that wants them shifted does so itself, as the listing does.
void TF_Relatorio_Default5::setOrientation(report::Orientation orientation)
{
    QuickRep1.page.orientation = orientation;
    const double width = QuickRep1.bandWidth();
    QRLabel1->rect.setRight(width);
    for (report::Element *line : {QRShape2, ShapeRodape})
        line->rect.setRight(width);
}

void TF_Relatorio_Default5::CarregaLogotipo()
{
    if (!QRImage1->enabled || m_logoTag != 0)
        return;
    // Set before the attempt, so a missing logo is not looked up again for this report. A disabled
    // image returns earlier without setting it, and can still load once enabled.
    m_logoTag = 1;
    if (std::optional<QImage> logo = LogotipoEmpresa())
        QRImage1->image = *logo;
}

void TF_Relatorio_Default5::QuickRepBeforePrint()
{
    CarregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint()
{
    CarregaLogotipo();
}

// The logo is loaded before the preview starts, so it is already in the header when the first page
// is laid out.
void TF_Relatorio_Default5::Preview(QWidget *parent)
{
    QuickRepBeforePrint();
    QuickRep1.preview(parent);
}

QByteArray TF_Relatorio_Default5::PdfBytes()
{
    QuickRepBeforePrint();
    return QuickRep1.toPdf();
}
