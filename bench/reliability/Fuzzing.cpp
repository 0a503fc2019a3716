// Generated values in the inputs that reach SQL: the statement texts must not change with the
// value, and stored texts read back byte for byte.

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "bench/reliability/Parts.h"
#include "bench/reliability/SavePaths.h"
#include "bench/reliability/Scene.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TestHooks.h"
#include "engine/UpdateSql.h"
#include "framework/DetailSave.h"
#include "framework/FilterCriteria.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "purchase/SolicitacaoCompraLoteSql.h"

namespace reliability {

namespace {

constexpr int LongText = 4000;

// Values an attacker or a careless paste would type: SQL's special characters and words,
// Unicode of every width, control characters, very long texts, numbers at the limits.
class ValueGenerator
{
public:
    explicit ValueGenerator(quint32 seed) : m_random(seed) {}

    QString next()
    {
        static const QStringList fixed = {
            QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("_"),
            QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral(";"), QStringLiteral("\\"),
            QStringLiteral("' OR '1'='1"), QStringLiteral("'); DROP TABLE DURVO_MAT.SOLICITACAO_LOTE; --"),
            QStringLiteral("1; DELETE FROM DUAL"), QStringLiteral(":OLD_ID_SOLICITACAO_LOTE"), QStringLiteral("?1"),
            QStringLiteral("ação ÇÃO ñ ü"), QStringLiteral("日本語テキスト"), QStringLiteral("😀🚀"), QStringLiteral("עברית"),
            QStringLiteral("e\u0301"), QStringLiteral("\u200B"), QStringLiteral("\t\r\n"), QString(QChar(0x7f)),
            QStringLiteral("1.7976931348623157e308"), QStringLiteral("-1.7976931348623157e308"), QStringLiteral("9007199254740993"),
            QStringLiteral("9223372036854775808"), QStringLiteral("-0"), QStringLiteral("NaN"), QStringLiteral("1e999"),
            QStringLiteral("0x10"), QStringLiteral(" 12 "), QStringLiteral("1,5"), QStringLiteral("-1"), QStringLiteral("31/02/2026"),
            QStringLiteral("00/00/0000"), QStringLiteral("NULL"), QString()};
        const int kind = m_random.bounded(10);
        if (kind < 3)
            return fixed.at(m_random.bounded(fixed.size()));
        if (kind == 3)
            return text(LongText);
        return text(m_random.bounded(1, 40));
    }

private:
    QString text(int length)
    {
        static const QString pieces[] = {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("--"),
                                         QStringLiteral("/*"), QStringLiteral(";"), QStringLiteral("\""), QStringLiteral("ç"),
                                         QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral(" "), QStringLiteral("A"),
                                         QStringLiteral("z"), QStringLiteral("9")};
        QString s;
        while (s.size() < length) {
            const int pick = m_random.bounded(20);
            if (pick < 14)
                s += pieces[pick];
            else if (pick < 16)
                s += QChar(char16_t(m_random.bounded(1, 32)));     // control characters
            else
                s += QChar(char16_t(m_random.bounded(0x20, 0xD7FF)));
        }
        // A surrogate pair is never cut in half.
        if (s.size() > length && s.at(length - 1).isHighSurrogate())
            --length;
        return s.left(length);
    }

    QRandomGenerator m_random;
};

// "DENTRO" binds one parameter per item of its list: the number of placeholders follows the
// value, their text does not.
QStringList normalized(QStringList log)
{
    static const QRegularExpression item(QStringLiteral(":CRITERIO_(\\d+)_\\d+(, :CRITERIO_\\1_\\d+)*"));
    for (QString &text : log)
        text.replace(item, QStringLiteral(":CRITERIO_\\1_n"));
    return log;
}

// The module's lookup over the materials, searched with generated values: for each value a
// column, a comparison and a case mode in turn. The statement texts are compared per choice with
// those of a search that finds nothing.
class LookupTarget
{
public:
    qint64 tried = 0;
    qint64 ranStatement = 0;
    qint64 changed = 0;
    QStringList findings;

    void run(const QStringList &values)
    {
        int next = 0;
        while (next < values.size()) {
            TF_PesquisaGlobal5 *dialog = lookup::F_PesquisaGlobal5();
            const int before = next;
            QTimer::singleShot(0, dialog, [&] {
                while (next < values.size() && dialog->isVisible())
                    search(*dialog, values.at(next++));
                if (dialog->isVisible())
                    dialog->B_CancelaClick();
            });
            dialog->Open(Materiais, ColunaResultado, ColunaNome, ComparacaoContendo, pgWordSearch);
            if (next == before)
                break;   // the dialog did not open
        }
    }

private:
    static constexpr int ColunaResultado = 1;
    static constexpr int ColunaNome = 2;
    static constexpr int ComparacaoContendo = 3;
    inline static const QString Materiais = QStringLiteral(
        "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM DURVO_MAT.MATERIAL M ORDER BY M.NOME");

    QStringList logOf(TF_PesquisaGlobal5 &dialog, const QString &text)
    {
        dbe::testhooks::setStatementLog(true);
        dialog.Word_Search->setText(text);
        try {
            dialog.B_LocalizaClick();
        } catch (const dbe::Error &) {
            // A value the column cannot take is refused; its statement is still compared.
        }
        QStringList log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return log;
    }

    void search(TF_PesquisaGlobal5 &dialog, const QString &value)
    {
        const int columns = dialog.ComboBox1->count();
        const int comparisons = dialog.ComboBox2->count();
        QRadioButton *cases[] = {dialog.RadioMaiuscula, dialog.RadioMinuscula, dialog.RadioIdentico};
        const int column = int(tried % columns);
        const int comparison = int((tried / columns) % comparisons);
        const int caseMode = int((tried / (columns * comparisons)) % 3);
        ++tried;
        dialog.ComboBox1->setCurrentIndex(column);
        dialog.ComboBox2->setCurrentIndex(comparison);
        if (cases[caseMode])
            cases[caseMode]->setChecked(true);
        const QString key = QStringLiteral("%1/%2/%3").arg(column).arg(comparison).arg(caseMode);
        if (!m_baseline.contains(key)) {
            // A search that finds nothing (so the dialog stays open): a number for the code.
            m_baseline.insert(key, logOf(dialog, column == 0 ? QStringLiteral("987654321") : QStringLiteral("ZZZQ")));
            if (!dialog.isVisible())
                return;
        }
        const QStringList log = logOf(dialog, value);
        if (!log.isEmpty())
            ++ranStatement;
        if (!log.isEmpty() && !m_baseline.value(key).isEmpty() && log != m_baseline.value(key)) {
            ++changed;
            if (findings.size() < 10)
                findings << QStringLiteral("lookup %1 %2: %3").arg(key, value.left(60), log.join(QLatin1String(" / ")).left(300));
        }
    }

    QHash<QString, QStringList> m_baseline;
};

// A coded field: the edit a user types the code into, the column of the row it fills and the
// table whose key the code must be.
struct CodedField
{
    const char *control;
    const char *column;
    const char *codes;      // table
    const char *key;        // its key column
};

// The coded fields of the batch editor and of a single request's editor, typed with the keys and
// left with Tab as a user does (the check on leaving runs its statement), then saved with Ctrl+S.
// Every statement text must be one a harmless value gave in the same editor, and a saved row may
// hold no code its table does not have.
class CodedFieldTarget
{
public:
    qint64 tried = 0;
    qint64 changed = 0;
    qint64 storedUnknown = 0;
    qint64 otherPaths = 0;      // fixed texts first met with a generated value
    QStringList findings;

    explicit CodedFieldTarget(Scene &scene)
        : m_scene(scene)
        , m_request(singleRequest(scene, MaterialAvulsa))
    {
    }

    void run(const QStringList &values)
    {
        QStringList batchValues;
        QStringList requestValues;
        for (int i = 0; i < values.size(); ++i)
            (i % 3 == 0 ? batchValues : requestValues) << values.at(i);
        m_scene.messages.answer(QStringLiteral("Dados alterados"), ui::MessageButton::No);
        runIn(Editor::Batch, batchValues);
        runIn(Editor::Request, requestValues);
    }

private:
    enum class Editor { Batch, Request };
    static constexpr double Lote = 1;
    static constexpr int MaterialAvulsa = 1004;

    static const QList<CodedField> &fields(Editor editor)
    {
        static const QList<CodedField> batch = {
            {"edtAlmoxarifado", "CODIGO_ALMOXARIFADO", "DURVO_MAT__ALMOXARIFADO", "CODIGO_ALMOXARIFADO"},
            {"edtSolicitante", "CODIGO_FUNCIONARIO", "DURVO_RH__FUNCIONARIO", "CODIGO_FUNCIONARIO"},
            {"edtOrdemServico", "SEQUENCIAL_ORDEM_SERVICO", "DURVO_MAN__ORDEM_SERVICO", "SEQUENCIAL_ORDEM_SERVICO"}};
        static const QList<CodedField> request = {
            {"DBEdit2", "CODIGO_MATERIAL", "DURVO_MAT__MATERIAL", "CODIGO_MATERIAL"},
            {"DBEdit13", "CODIGO_ALMOXARIFADO", "DURVO_MAT__ALMOXARIFADO", "CODIGO_ALMOXARIFADO"},
            {"DBEdit11", "CODIGO_FUNCIONARIO", "DURVO_RH__FUNCIONARIO", "CODIGO_FUNCIONARIO"},
            {"edtOrdemServico", "SEQUENCIAL_ORDEM_SERVICO", "DURVO_MAN__ORDEM_SERVICO", "SEQUENCIAL_ORDEM_SERVICO"},
            {"DBEdit12", "CODIGO_OBJETO_CUSTO_ORCAMENTO", "DURVO_GER__OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO"},
            {"DBEdit14", "CODIGO_EMPENHO", "DURVO_GER__EMPENHO", "CODIGO_EMPENHO"}};
        return editor == Editor::Batch ? batch : request;
    }

    // Values with nothing of SQL in them: a code not found, a code found, zero, empty, a word, a
    // negative and a fraction. The texts they give are the ones any value may give.
    QStringList harmless(const CodedField &field)
    {
        const QString found = m_scene.value(QStringLiteral("SELECT MIN(\"%1\") FROM \"%2\"").arg(QLatin1String(field.key), QLatin1String(field.codes)))
                                  .toString();
        return {QStringLiteral("987654321"), found, QStringLiteral("0"), QString(), QStringLiteral("ABC"),
                QStringLiteral("-1"), QStringLiteral("1,5")};
    }

    void runIn(Editor editor, const QStringList &values)
    {
        // The harmless values of every field first, then the generated ones, field after field.
        QList<QPair<int, QString>> work;
        const QList<CodedField> &list = fields(editor);
        for (int f = 0; f < list.size(); ++f)
            for (const QString &v : harmless(list.at(f)))
                work.append({-1 - f, v});
        for (int i = 0; i < values.size(); ++i)
            work.append({i % int(list.size()), values.at(i)});
        int next = 0;
        while (next < work.size()) {
            const int before = next;
            const auto type = [&](QWidget &e) {
                while (next < work.size() && e.isVisible()) {
                    const auto &[slot, value] = work.at(next++);
                    type1(editor, e, slot < 0 ? -1 - slot : slot, value, slot < 0);
                }
            };
            if (editor == Editor::Batch)
                inBatchEditor(Lote, type);
            else
                inRequestEditor(m_request, type);
            if (next == before)
                break;   // the editor did not open
        }
    }

    void type1(Editor editor, QWidget &e, int slot, const QString &value, bool isHarmless)
    {
        const CodedField &field = fields(editor).at(slot);
        auto *edit = e.findChild<QWidget *>(QLatin1String(field.control));
        if (!edit)
            return;
        if (!isHarmless)
            ++tried;
        dbe::testhooks::setStatementLog(true);
        try {
            // A field that refused its code keeps the focus: the user empties it to go on.
            edit->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            if (QWidget *held = QApplication::focusWidget(); held && held != edit && qobject_cast<QLineEdit *>(held))
                typeInto(held, QString());
            typeInto(edit, value);
            QCoreApplication::processEvents();
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
            QCoreApplication::processEvents();
        } catch (const std::exception &) {
            // Reported by the screen; the texts and the row are still checked.
        }
        const QStringList log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        QSet<QString> &allowed = m_allowed[int(editor)];
        QSet<QString> &shapes = m_shapes[int(editor)];
        for (const QString &text : log) {
            if (isHarmless) {
                allowed.insert(text);
                shapes.insert(shape(text));
            } else if (!allowed.contains(text)) {
                // A text no harmless value gave: the value changed it when the text holds the
                // value, or a number where a harmless value's text holds another; otherwise it
                // is a path of the screen's own (a fixed text) the harmless values did not take.
                const QString typed = value.trimmed();
                const bool holdsValue = typed.size() >= 2 && text.contains(typed);
                if (holdsValue || shapes.contains(shape(text))) {
                    ++changed;
                    if (findings.size() < 10)
                        findings << QStringLiteral("coded %1 %2: %3").arg(QLatin1String(field.control), value.left(60), text.left(300));
                } else {
                    ++otherPaths;
                }
                allowed.insert(text);   // counted once
                shapes.insert(shape(text));
            }
        }
        const QString unknown = unknownCodes(editor);
        if (!unknown.isEmpty() && !isHarmless) {
            ++storedUnknown;
            if (findings.size() < 10)
                findings << QStringLiteral("coded %1 %2: stored a code its table does not have: %3")
                                .arg(QLatin1String(field.control), value.left(60), unknown);
        }
    }

    // A statement's text with its numbers as '#'.
    static QString shape(QString text)
    {
        static const QRegularExpression number(QStringLiteral("-?\\b\\d+(\\.\\d+)?(e[-+]?\\d+)?\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        return text.replace(number, QStringLiteral("#"));
    }

    // The coded columns of the saved row whose code is not in its table ("column=code" each).
    QString unknownCodes(Editor editor)
    {
        const bool batch = editor == Editor::Batch;
        QStringList terms;
        for (const CodedField &f : fields(editor))
            terms << QStringLiteral("CASE WHEN r.\"%1\" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM \"%2\" c WHERE c.\"%3\" = r.\"%1\")"
                                    " THEN '%1=' || r.\"%1\" || ' ' ELSE '' END")
                         .arg(QLatin1String(f.column), QLatin1String(f.codes), QLatin1String(f.key));
        return m_scene
            .value(QStringLiteral("SELECT %3 FROM \"%1\" r WHERE r.\"%2\" = ?1")
                       .arg(batch ? QStringLiteral("DURVO_MAT__SOLICITACAO_LOTE") : QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"),
                            batch ? QStringLiteral("ID_SOLICITACAO_LOTE") : QStringLiteral("ID_SOLICITACAO_COMPRA"),
                            terms.join(QLatin1String(" || "))),
                   {batch ? Lote : m_request})
            .toString()
            .trimmed();
    }

    Scene &m_scene;
    const double m_request;
    QSet<QString> m_allowed[2];
    QSet<QString> m_shapes[2];
};

} // namespace

PartResult injectionFuzzing(int values, const std::function<void(const QString &)> &progress)
{
    PartResult result;
    Scene scene;
    ValueGenerator generator(20261215);
    qint64 tried = 0;
    qint64 changed = 0;
    qint64 storedTexts = 0;
    qint64 refused = 0;
    qint64 readBackDiffers = 0;

    // Filter criteria on the batches: every comparison on a text, a number and a date column.
    const QList<framework::FilterColumn> columns = {{QStringLiteral("DESCRICAO"), dbe::FieldType::String},
                                                    {QStringLiteral("ID_SOLICITACAO_LOTE"), dbe::FieldType::Float},
                                                    {QStringLiteral("DATA_SOLICITACAO"), dbe::FieldType::DateTime}};
    const QStringList operators = framework::filterOperators();
    const QString head = QStringLiteral("SELECT ID_SOLICITACAO_LOTE, DESCRICAO, DATA_SOLICITACAO FROM DURVO_MAT.SOLICITACAO_LOTE");
    // The texts a harmless value gives, per column and comparison.
    QHash<QString, QStringList> baseline;
    const auto runFilter = [&](const framework::FilterColumn &column, const QString &op, const QString &value) -> QStringList {
        const framework::CriteriaClause clause =
            framework::criteriaClause({{QString(), column.name, op, value, value}}, columns);
        if (clause.error != framework::CriteriaError::None)
            return {};
        dbe::testhooks::setStatementLog(true);
        dbe::Query q;
        q.setSql(QStringList{head} + clause.lines);
        for (const auto &[name, v] : clause.values)
            q.paramByName(name).setValue(v);
        try {
            q.open();
        } catch (const dbe::Error &) {
            // A value the database refuses (ORA-01722 on a number column) is a refusal, not a change.
        }
        const QStringList log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return log;
    };
    for (const framework::FilterColumn &column : columns)
        for (const QString &op : operators)
            baseline.insert(column.name + op,
                            runFilter(column, op, column.type == dbe::FieldType::DateTime ? QStringLiteral("01/01/2026") : QStringLiteral("1")));

    BatchRow batch(1);
    // Saves the batch's description and internal-use memo as the list saves them; the
    // statements it ran in `log`.
    const auto saveTexts = [&](const QString &descricao, const QString &usoInterno, QStringList &log) {
        dbe::testhooks::setStatementLog(true);
        bool saved = false;
        try {
            batch.query.edit();
            batch.query.fieldByName(QStringLiteral("DESCRICAO")).setValue(descricao);
            batch.query.fieldByName(QStringLiteral("USO_INTERNO")).setValue(usoInterno);
            framework::gravaRegistro(batch.query);
            saved = true;
        } catch (const dbe::Error &) {
            batch.query.cancelUpdates();
        }
        log = dbe::testhooks::takeStatementLog();
        dbe::testhooks::setStatementLog(false);
        return saved;
    };
    QStringList saveBaseline;
    saveTexts(QStringLiteral("BASE"), QStringLiteral("BASE"), saveBaseline);
    if (!saveBaseline.contains(SolicitacaoCompraLoteSql::alteraLote().join(QLatin1Char('\n')))) {
        ++changed;
        result.findings << QStringLiteral("a harmless save did not run the list's update: %1")
                               .arg(saveBaseline.join(QLatin1String(" / ")).left(300));
    }
    int filterIndex = 0;
    QStringList lookupValues;
    QStringList codedValues;
    qint64 filterStatements = 0;
    for (int i = 0; i < values; ++i) {
        const QString value = generator.next();
        ++tried;
        // Of ten values: four filter criteria, three lookup searches, one coded field, two texts.
        const int share = i % 10;
        if (share >= 4 && share < 7) {
            lookupValues << value;
        } else if (share == 7) {
            codedValues << value;
        } else if (share < 4) {
            const framework::FilterColumn &column = columns.at(filterIndex % columns.size());
            const QString &op = operators.at((filterIndex / columns.size()) % operators.size());
            ++filterIndex;
            const QStringList log = runFilter(column, op, value);
            if (!log.isEmpty())
                ++filterStatements;
            if (!log.isEmpty() && normalized(log) != normalized(baseline.value(column.name + op))) {
                ++changed;
                if (result.findings.size() < 20)
                    result.findings << QStringLiteral("filter %1 %2 %3: %4").arg(column.name, op, value.left(60), log.join(QLatin1String(" / ")).left(300));
            }
        } else {
            // Texts: the batch's description and internal-use memo, saved as the list saves them.
            const QString descricao = value.isEmpty() ? QStringLiteral("X") : value;
            QStringList log;
            const bool saved = saveTexts(descricao, value, log);
            if (!saved)
                ++refused;
            // A save runs the statements of a harmless value's save (none when nothing changed).
            if (saved && !log.isEmpty() && log != saveBaseline) {
                ++changed;
                result.findings << QStringLiteral("save: %1").arg(log.join(QLatin1String(" / ")).left(300));
            }
            if (saved) {
                ++storedTexts;
                const QVariant d = scene.value(QStringLiteral("SELECT DESCRICAO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"));
                const QVariant u = scene.value(QStringLiteral("SELECT USO_INTERNO FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1"));
                // An empty text is stored as NULL (Oracle).
                const bool same = d.toString().toUtf8() == descricao.toUtf8()
                                  && (value.isEmpty() ? u.isNull() : u.toString().toUtf8() == value.toUtf8());
                if (!same) {
                    ++readBackDiffers;
                    if (result.findings.size() < 20)
                        result.findings << QStringLiteral("read back differs: %1").arg(value.left(60));
                }
            }
        }
        if (progress && (i + 1) % 10000 == 0)
            progress(QStringLiteral("  %1 values").arg(i + 1));
    }
    LookupTarget lookupTarget;
    lookupTarget.run(lookupValues);
    changed += lookupTarget.changed;
    result.findings << lookupTarget.findings;
    CodedFieldTarget codedTarget(scene);
    codedTarget.run(codedValues);
    changed += codedTarget.changed;
    result.findings << codedTarget.findings;
    result.figures = {
        {QStringLiteral("values tried"), tried, false},
        {QStringLiteral("lookup searches"), lookupTarget.tried, false},
        {QStringLiteral("lookup searches that ran a statement"), lookupTarget.ranStatement, false},
        {QStringLiteral("filter criteria that ran a statement"), filterStatements, false},
        {QStringLiteral("coded fields typed and saved"), codedTarget.tried, false},
        {QStringLiteral("coded fields: fixed statements first met with a generated value"), codedTarget.otherPaths, false},
        {QStringLiteral("texts stored and read back"), storedTexts, false},
        {QStringLiteral("saves refused by the database (too long, ...)"), refused, false},
        {QStringLiteral("statement texts changed by a value"), changed, true},
        {QStringLiteral("stored texts that read back different"), readBackDiffers, true},
        {QStringLiteral("codes stored that their table does not have"), codedTarget.storedUnknown, true},
    };
    return result;
}

} // namespace reliability
