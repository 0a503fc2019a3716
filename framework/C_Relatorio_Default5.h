#pragma once

#include <QObject>

#include "report/Report.h"

// The default page of the module's simple reports: A4 portrait, 10 mm margins, a page header
// with the company logo and the title, a page footer with the product label, the print date and
// time and the page number. Reports derive from it and add their bands.
class TF_Relatorio_Default5 : public QObject
{
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject *parent = nullptr);
    ~TF_Relatorio_Default5() override;

    report::Report QuickRep1;

    report::Band *QRBand2 = nullptr;        // page header, 56 pixels
    report::Element *QRLabel1 = nullptr;    // the title, right-justified against the band's edge
    report::Element *QRImage1 = nullptr;    // the company logo, 145 x 47 pixels, stretched
    report::Element *QRShape2 = nullptr;    // line under the header
    report::Band *QRBand4 = nullptr;        // page footer, 33 pixels
    report::Element *QRLabel4 = nullptr;    // product label
    report::Element *QRLabel5 = nullptr;    // "Emissão:"
    report::Element *QRSysData1 = nullptr;  // print date and time
    report::Element *QRLabel6 = nullptr;    // "Página:"
    report::Element *QRSysData2 = nullptr;  // page number
    report::Element *ShapeRodape = nullptr; // line above the footer

    // Turns the page; what is aligned to the band's right edge (title, lines) follows it.
    void setOrientation(report::Orientation orientation);

    // Loads the company logo into QRImage1, once per report (its tag), and only while the image
    // is enabled; a company without a logo, or one that cannot be read, prints without one.
    void CarregaLogotipo();
    void QuickRepBeforePrint();
    void QRBand2BeforePrint();

    // The outputs, each after QuickRepBeforePrint.
    void Preview(QWidget *parent = nullptr);
    QByteArray PdfBytes();

protected:
    virtual void retranslate();

private:
    int m_logoTag = 0;
};
