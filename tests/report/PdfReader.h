#pragma once

// Reads a PDF back with poppler's tools (poppler-utils), as a user's viewer would: its text
// (pdftotext), its fonts (pdffonts), its pages (pdfinfo), its images (pdfimages) and its pixels
// (pdftoppm). Tests of every report use it on the PDFs they produce.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace testreport {

class PdfReader
{
public:
    explicit PdfReader(const QByteArray &pdf)
    {
        m_file = m_folder.filePath(QStringLiteral("report.pdf"));
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
        file.close();
        // To look at a test's PDFs: TEST_PDF_FOLDER=/some/folder keeps a copy of each.
        if (const QString keep = qEnvironmentVariable("TEST_PDF_FOLDER"); !keep.isEmpty()) {
            static int kept = 0;
            const QString name = QStringLiteral("%1/%2-%3.pdf").arg(keep, QString::fromLatin1(QTest::currentTestFunction())).arg(++kept);
            QFile::copy(m_file, name);
        }
    }

    QString fileName() const { return m_file; }

    // Output of a poppler tool run on the PDF; empty (and a warning) when the tool fails.
    QString run(const QString &tool, QStringList arguments) const
    {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
            return {};
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The text of the PDF, its physical layout kept (one printed line = one text line); one
    // page (1-based) or all.
    QString text(int page = 0) const
    {
        QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return run(QStringLiteral("pdftotext"), args << m_file << QStringLiteral("-"));
    }

    // The text in the order the PDF draws it (pdftotext -raw): the reading order.
    QString rawText() const
    {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 m_file, QStringLiteral("-")});
    }

    // Printed lines (layout text), blanks squeezed, empty lines dropped.
    QStringList lines(int page = 0) const
    {
        QStringList result;
        for (QString line : text(page).split(QLatin1Char('\n'))) {
            line = line.simplified();
            if (!line.isEmpty())
                result << line;
        }
        return result;
    }

    // Words in reading order (raw text), for checking that nothing was lost or doubled.
    QStringList words() const
    {
        return rawText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    // Each word with its box in points (pdftotext -bbox), pages one after the other.
    struct Word
    {
        QString text;
        QRectF box;
        int page;
    };
    QList<Word> wordBoxes() const
    {
        QList<Word> words;
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                               m_file, QStringLiteral("-")});
        static const QRegularExpression pageTag(QStringLiteral("<page "));
        static const QRegularExpression wordTag(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        int page = 0;
        for (const QString &chunk : html.split(pageTag)) {
            for (auto it = wordTag.globalMatch(chunk); it.hasNext();) {
                const auto m = it.next();
                const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
                const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
                QString text = m.captured(5);
                text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                    .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
                words.append({text, QRectF(topLeft, bottomRight), page});
            }
            ++page;
        }
        return words;
    }

    // The first word with this text (on any page); a null box when there is none.
    Word word(const QString &text) const
    {
        for (const Word &w : wordBoxes()) {
            if (w.text == text)
                return w;
        }
        return {};
    }

    // Pairs of words whose boxes cover each other on a page ("a b" when they overlap): text printed
    // over text. Boxes are shrunk by `slack` points first, so neighbours that touch do not count.
    QStringList overlaps(double slack = 0.3) const
    {
        QStringList found;
        const QList<Word> words = wordBoxes();
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QRectF a = words.at(i).box.adjusted(slack, slack, -slack, -slack);
            for (qsizetype j = i + 1; j < words.size() && words.at(j).page == words.at(i).page; ++j) {
                if (a.intersects(words.at(j).box.adjusted(slack, slack, -slack, -slack)))
                    found << words.at(i).text + QLatin1Char(' ') + words.at(j).text;
            }
        }
        return found;
    }

    int pageCount() const
    {
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // "612 x 792" for a Letter portrait page, in points.
    QString pageSize() const
    {
        const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+)")).match(info());
        return match.hasMatch() ? match.captured(1) : QString();
    }

    QString info() const { return run(QStringLiteral("pdfinfo"), {m_file}); }

    // Rows of pdffonts after its two heading lines.
    QStringList fonts() const
    {
        QStringList rows = run(QStringLiteral("pdffonts"), {m_file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return rows.mid(2);
    }

    // Rows of pdfimages -list after its two heading lines.
    QStringList images() const
    {
        QStringList rows = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return rows.mid(2);
    }

    // One page as an image at `dpi` dots per inch.
    QImage pageImage(int page, int dpi = 72) const
    {
        const QString prefix = m_folder.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), m_file, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

private:
    QTemporaryDir m_folder;
    QString m_file;
};

// Share of dark pixels (any channel below 128) in a rectangle given in millimetres.
inline double darkShare(const QImage &page, const QRectF &mm, int dpi)
{
    const double scale = dpi / 25.4;
    const QRect r(int(mm.x() * scale), int(mm.y() * scale), std::max(1, int(mm.width() * scale)),
                  std::max(1, int(mm.height() * scale)));
    int dark = 0, total = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!page.valid(x, y))
                continue;
            const QColor c = page.pixelColor(x, y);
            ++total;
            if (c.red() < 128 || c.green() < 128 || c.blue() < 128)
                ++dark;
        }
    }
    return total ? double(dark) / total : 0.0;
}

} // namespace testreport
