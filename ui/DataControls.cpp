/*
 * Ties Qt input widgets to one field of a data source's current row and adds a date editor that
 * works without a field. A FieldLink turns record and data set changes into refresh, on which the
 * controls read their field again. Typed text and dates wait in the widget under a modified flag
 * until focus leaves and updateRecord stores them; check box, radio group and combo box write as
 * soon as the user chooses. Starting an edit can itself cause a refresh, so modified and reading
 * flags keep that refresh from replacing pending input or passing for a user action.
 */
#include "ui/DataControls.h"

#include <QStyle>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

#include "ui/Actions.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"
#include "engine/Errors.h"

namespace ui {

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("ui::DataControls", text);
}

bool isEditing(dbe::Query *query)
{
    return query && (query->state() == dbe::DataSetState::Edit || query->state() == dbe::DataSetState::Insert);
}

// Values compared as the user sees them: numbers as numbers, everything else as text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null and invalid both count as "no value": two of them are equal, but one of them never
    // equals a real value, not even 0.
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return (a.isNull() || !a.isValid()) && (b.isNull() || !b.isValid());
    bool okA = false, okB = false;
    // Going through text lets types mix: a field holding 1.0 matches the item value "1", and "s"
    // matches "S". Numbers are compared exactly, with no tolerance.
    const double x = a.toString().trimmed().toDouble(&okA);
    const double y = b.toString().trimmed().toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

// The window whose control's exit is running. A refusing exit may take the focus back at once
// from the control the user was entering; that control's exit does not run then (it runs when
// the user leaves it), or two fields that both refuse would hand the focus to each other
// without end.
QPointer<QWidget> exitRunningIn;

// Focus-leave processing of a control: run the step; when it fails, report the failure (the
// silent abort shows nothing) and give the focus back to the control.
void runExit(QWidget *control, const std::function<void()> &step)
{
    if (exitRunningIn && exitRunningIn == control->window())
        return;
    bool refused = false;
    {
        // The mark also covers the error report below, so a focus change in this window while the
        // failure is shown starts no second exit. Restoring the earlier value, not null, keeps an
        // outer exit marked when its step led to an exit in another window.
        const QScopedValueRollback<QPointer<QWidget>> running(exitRunningIn, control->window());
        try {
            step();
        } catch (const dbe::Abort &) {
            refused = true;
        } catch (const std::exception &error) {
            refused = true;
            handleException(error);
        }
    }
    if (refused) {
        QPointer<QWidget> guardControl(control);
        // Focus is still moving while the focus-out event is handled, so taking it back waits for
        // the next pass of the event loop. By then the step may have hidden, disabled or deleted
        // the control, hence the checks at that point.
        QTimer::singleShot(0, control, [guardControl] {
            if (guardControl && guardControl->isVisible() && guardControl->isEnabled())
                guardControl->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Switching to another window or opening a popup does not count as leaving: the typed text stays
// pending and no exit handler runs.
bool leavesWithinWindow(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // Whole numbers lose their decimals: 5.0 shows as "5", 2.5 as "2.5". The finite test and
        // the limit keep the cast to qint64 within range; from 1e15 on, the 15-digit format takes
        // over.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as "date only" and left out. setFieldText reads both
        // forms, so the text shown here can be stored again.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

void setFieldText(dbe::Field &field, const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text, including text made only of spaces, becomes null for every field type rather
    // than an empty string or zero.
    if (trimmed.isEmpty()) {
        field.clear();
        return;
    }
    switch (field.dataType()) {
    case dbe::FieldType::Float:
    case dbe::FieldType::Integer: {
        bool ok = false;
        // The C locale goes first because displayText writes a decimal point. "1.5" is read here,
        // while "1.234,5" fails here and is read as 1234.5 by the Brazilian locale. A lone point
        // is therefore a decimal point: "1.234" gives 1.234.
        double v = QLocale::c().toDouble(trimmed, &ok);
        if (!ok)
            v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(trimmed, &ok);
        if (!ok)
            throw dbe::Error(trText("'%1' não é um valor numérico válido").arg(text));
        field.setValue(v);
        return;
    }
    case dbe::FieldType::DateTime: {
        // The short form gets midnight as its time; text that does not fit it is tried with a full
        // time before it is refused.
        QDateTime dt = QDateTime(QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        if (!dt.date().isValid())
            dt = QDateTime::fromString(trimmed, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dt.isValid())
            throw dbe::Error(trText("'%1' não é uma data válida").arg(text));
        field.setAsDateTime(dt);
        return;
    }
    default:
        // The text is stored with its outer spaces; the trimmed copy serves the blank test and the
        // number and date parsing.
        field.setAsString(text);
    }
}

void beginEdit(dbe::Query &query)
{
    // A row already in Edit or Insert is left as it is, so this can be called on each keystroke
    // and again before each write.
    if (query.state() == dbe::DataSetState::Browse)
        query.edit();
}

QLabel *captionLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// --- FieldLink ---------------------------------------------------------------------------------

FieldLink::FieldLink(QObject *parent)
    : QObject(parent)
{
}

void FieldLink::setDataSource(DataSource *source)
{
    // Dropping the old connections first allows repeated calls without double refreshes. The
    // refresh at the end is also sent for a null source, so text controls go blank instead of
    // showing the old row.
    disconnect(m_recordConnection);
    disconnect(m_setConnection);
    m_source = source;
    if (source) {
        m_recordConnection = connect(source, &DataSource::recordChanged, this, &FieldLink::refresh);
        m_setConnection = connect(source, &DataSource::dataSetChanged, this, &FieldLink::refresh);
    }
    Q_EMIT refresh();
}

void FieldLink::setDataField(const QString &fieldName)
{
    m_fieldName = fieldName;
    Q_EMIT refresh();
}

dbe::Query *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

dbe::Field *FieldLink::field() const
{
    return m_source ? m_source->field(m_fieldName) : nullptr;
}

bool FieldLink::canModify() const
{
    // This tests only that the field exists, not the state of the query or whether the field
    // accepts changes.
    return field() != nullptr;
}

// --- DBEdit ------------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::refresh, this, &DBEdit::readField);
    // textEdited comes from user input and not from setText, so readField can fill the box without
    // starting an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_charCase != CharCase::Normal) {
            // setText moves the cursor to the end and clears the modified flag, so both are put
            // back; otherwise typing in the middle of a word would jump to its end.
            const int position = cursorPosition();
            setText(m_charCase == CharCase::Upper ? text.toUpper() : text.toLower());
            setCursorPosition(position);
            setModified(true);
        }
        if (dbe::Query *q = m_link->dataSet(); q && m_link->canModify()) {
            guard([q] { beginEdit(*q); });
            setModified(true);   // the state change re-read the field
        }
    });
}

void DBEdit::setCharCase(CharCase charCase)
{
    // The setting takes effect at the next keystroke; text already in the box is not converted.
    m_charCase = charCase;
}

void DBEdit::readField()
{
    if (isModified() && isEditing(m_link->dataSet()))
        return;   // keep what the user is typing into the row being edited
    const QString newText = ui::displayText(m_link->field() ? m_link->field()->value() : QVariant());
    // Equal text is not set again, which leaves cursor and selection alone. The modified flag is
    // cleared either way: once the row is no longer being edited, the field's value wins over
    // pending typing.
    if (text() != newText)
        setText(newText);
    setModified(false);
}

bool DBEdit::updateRecord()
{
    dbe::Field *field = m_link->field();
    if (!isModified() || !field)
        return false;
    // The field is fetched again after this call because edit() may rebuild the fields, which
    // would leave the pointer above stale.
    beginEdit(*m_link->dataSet());
    setFieldText(*m_link->field(), text());
    // Cleared only after the write succeeded. If the conversion throws, the text stays pending and
    // the next exit tries it again.
    setModified(false);
    return true;
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!leavesWithinWindow(event))
        return;
    runExit(this, [this] {
        // Storing comes first so that the exit handler finds the new value in the field. When
        // storing throws, the handler is skipped and runExit returns the focus.
        updateRecord();
        if (onExit) {
            // Calling a copy lets the handler replace onExit while it runs without destroying the
            // function being executed.
            const auto handler = onExit;
            handler();
        }
    });
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && m_lookupButton && m_lookupButton->isEnabled()) {
        m_lookupButton->click();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- DBMemo ------------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(this))
{
    setTabChangesFocus(true);
    connect(m_link, &FieldLink::refresh, this, &DBMemo::readField);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited, textChanged also fires for changes made by code, so this flag marks
        // text set by readField and the cut made below.
        if (m_reading)
            return;
        const int excess = int(toPlainText().size()) - m_maxLength;
        // A limit of 10, 12 characters and the cursor at 7 give an excess of 2: positions 5 to 7
        // are removed and the text after the cursor survives. A limit of 0 or less means no limit.
        if (m_maxLength > 0 && excess > 0) {
            // Drop what was just typed beyond the limit, right before the cursor.
            m_reading = true;
            QTextCursor cursor = textCursor();
            const int end = cursor.position();
            cursor.setPosition(std::max(0, end - excess));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_reading = false;
        }
        m_modified = true;   // before the edit starts: the state change re-reads the field
        if (dbe::Query *q = m_link->dataSet(); q && m_link->canModify())
            guard([q] { beginEdit(*q); });
    });
}

void DBMemo::readField()
{
    if (m_modified && isEditing(m_link->dataSet()))
        return;
    const QString newText = m_link->field() ? m_link->field()->asString() : QString();
    if (toPlainText() != newText) {
        m_reading = true;
        setPlainText(newText);
        m_reading = false;
    }
    m_modified = false;
}

bool DBMemo::updateRecord()
{
    dbe::Field *field = m_link->field();
    if (!m_modified || !field)
        return false;
    beginEdit(*m_link->dataSet());
    const QString text = toPlainText();
    // An emptied memo is stored as null. There is no trimming as in setFieldText, so a memo of
    // spaces or line breaks is kept as text.
    if (text.isEmpty())
        m_link->field()->clear();
    else
        m_link->field()->setAsString(text);
    m_modified = false;
    return true;
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!leavesWithinWindow(event))
        return;
    runExit(this, [this] {
        updateRecord();
        if (onExit) {
            const auto handler = onExit;
            handler();
        }
    });
}

// --- DBLabel -----------------------------------------------------------------------------------

DBLabel::DBLabel(QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(this))
{
    // Without this the label would guess the format, and field data that looks like markup would
    // be rendered instead of shown literally.
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::refresh, this, [this] {
        setText(ui::displayText(m_link->field() ? m_link->field()->value() : QVariant()));
    });
}

// --- DBCheckBox --------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::refresh, this, &DBCheckBox::readField);
    // toggled also fires when a screen calls setChecked, so that writes the field and runs onClick
    // just like a mouse click. Only changes made by readField are held back.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (m_reading)
            return;
        guard([this, checked] {
            // The write comes before the handler, which can then read the new value; a failed
            // write throws past it.
            writeField(checked);
            if (onClick) {
                const auto handler = onClick;
                handler();
            }
        });
    });
}

void DBCheckBox::setValues(const QString &valueChecked, const QString &valueUnchecked)
{
    m_checked = valueChecked;
    m_unchecked = valueUnchecked;
    readField();
}

void DBCheckBox::readField()
{
    dbe::Field *field = m_link->field();
    if (!field)
        return;   // unbound: the box keeps what the user or the screen set
    m_reading = true;
    // Only the checked value is compared. Anything else shows as unchecked, even if it differs
    // from m_unchecked, which serves for writing alone.
    setChecked(sameValue(field->value(), m_checked));
    m_reading = false;
}

void DBCheckBox::writeField(bool checked)
{
    dbe::Field *field = m_link->field();
    if (!field)
        return;
    try {
        beginEdit(*m_link->dataSet());
        setFieldText(*m_link->field(), checked ? m_checked : m_unchecked);
    } catch (...) {
        readField();   // show what the field really holds
        throw;
    }
}

// --- DBRadioGroup ------------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_link(new FieldLink(this))
    , m_group(new QButtonGroup(this))
{
    // setItems casts layout() to a grid without a check, so this layout must stay in place for the
    // life of the group.
    new QGridLayout(this);
    connect(m_link, &FieldLink::refresh, this, &DBRadioGroup::readField);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_reading)
            return;
        // The click has already moved the mark when this runs, so a read-only group reads the
        // field again to put it back.
        if (m_readOnly) {
            readField();
            return;
        }
        guard([this, id] { select(id, true); });
    });
}

void DBRadioGroup::setItems(const QList<Item> &items, int columns)
{
    const auto old = m_group->buttons();
    for (QAbstractButton *button : old) {
        m_group->removeButton(button);
        delete button;
    }
    m_items = items;
    auto *grid = static_cast<QGridLayout *>(layout());
    columns = std::max(columns, 1);
    // Rounded up, so the columns fill from top to bottom: 5 items in 2 columns give 3 per column,
    // and item 4 lands in row 1, column 1. With no items the loop does not run.
    const int perColumn = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i).caption, this);
        // The button id is the item's index in m_items; itemIndex, value and select all depend on
        // the two staying equal.
        m_group->addButton(button, i);
        grid->addWidget(button, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
    }
    readField();
}

void DBRadioGroup::setItemCaption(int index, const QString &caption)
{
    // An index without a button gives null here, which also protects the access to m_items below.
    if (QRadioButton *b = button(index)) {
        b->setText(caption);
        m_items[index].caption = caption;
    }
}

int DBRadioGroup::count() const
{
    return int(m_items.size());
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int DBRadioGroup::itemIndex() const
{
    // checkedId is -1 when no button is checked, and value() turns that into an invalid variant.
    return m_group->checkedId();
}

void DBRadioGroup::setItemIndex(int index)
{
    // Setting the index from code counts as a user choice: it writes the field and runs onClick.
    // An index of -1 clears the buttons and still runs onClick, but leaves the field as it was.
    select(index, true);
}

QVariant DBRadioGroup::value() const
{
    const int index = itemIndex();
    return index >= 0 ? m_items.at(index).value : QVariant();
}

void DBRadioGroup::setTabStop(bool on)
{
    // ClickFocus takes the buttons out of the Tab order but keeps mouse focus. It applies to the
    // buttons present now, so it has to be called again after setItems, which creates new ones.
    for (QAbstractButton *button : m_group->buttons())
        button->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void DBRadioGroup::setReadOnly(bool readOnly)
{
    // This affects clicks only; setItemIndex still changes the selection and the field.
    m_readOnly = readOnly;
}

void DBRadioGroup::select(int index, bool fromUser)
{
    m_reading = true;
    if (index < 0 || index >= m_items.size()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while the buttons are cleared.
        m_group->setExclusive(false);
        for (QAbstractButton *button : m_group->buttons())
            button->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_group->button(index)->setChecked(true);
    }
    m_reading = false;
    if (!fromUser)
        return;
    if (dbe::Field *field = m_link->field(); field && index >= 0 && index < m_items.size()) {
        // The button is already checked at this point. If the write fails, readField brings back
        // the selection that matches the field, and the exception skips onClick.
        try {
            beginEdit(*m_link->dataSet());
            setFieldText(*m_link->field(), m_items.at(index).value.toString());
        } catch (...) {
            readField();
            throw;
        }
    }
    if (onClick) {
        const auto handler = onClick;
        handler();
    }
}

void DBRadioGroup::readField()
{
    dbe::Field *field = m_link->field();
    if (!field)
        return;
    // The first matching item wins. A null, or a value that no item has, leaves -1, which clears
    // the buttons; passing false keeps this from writing to the field.
    int found = -1;
    const QVariant v = field->value();
    for (int i = 0; i < m_items.size() && found < 0; ++i) {
        if (!v.isNull() && sameValue(v, m_items.at(i).value))
            found = i;
    }
    select(found, false);
}

// --- DateEdit ----------------------------------------------------------------------------------

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    setText(QString());
    // Wide enough for a whole date plus the frame, whatever the font.
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    setMinimumWidth(textWidth + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 8);
}

QDate DateEdit::date() const
{
    if (isEmpty())
        return {};
    // A half-typed or impossible date also gives an invalid result, so callers need isEmpty to
    // tell "nothing entered" from "entered wrongly".
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void DateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    else
        setText(QString());
}

bool DateEdit::isEmpty() const
{
    // With the input mask, text() still contains the slashes when no digit was typed, so a plain
    // test for an empty string would not work.
    QString digits = text();
    digits.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    return digits.isEmpty();
}

void DateEdit::exitEditor()
{
    if (onExit) {
        const auto handler = onExit;
        handler();
    }
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!leavesWithinWindow(event))
        return;
    runExit(this, [this] { exitEditor(); });
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    // Each call creates a new calendar, and closing it in any way deletes it.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    calendar->move(mapToGlobal(rect().bottomLeft()));
    connect(calendar, &QCalendarWidget::activated, this, [this, calendar](const QDate &chosen) {
        setDate(chosen);
        // setText clears the modified flag and sends no textEdited, so both are done by hand to
        // make a picked date act like a typed one. The flag goes first: in DBDateEdit the signal
        // starts an edit, and the refresh from that would otherwise bring back the old date.
        setModified(true);
        Q_EMIT textEdited(text());
        calendar->close();
        setFocus(Qt::PopupFocusReason);
    });
    calendar->show();
    // With the popup reason this editor's loss of focus does not count as leaving, so opening the
    // calendar neither stores the date nor runs onExit.
    calendar->setFocus(Qt::PopupFocusReason);
}

// --- DBDateEdit --------------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget *parent)
    : DateEdit(parent)
    , m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::refresh, this, &DBDateEdit::readField);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (dbe::Query *q = m_link->dataSet(); q && m_link->canModify()) {
            guard([q] { beginEdit(*q); });
            setModified(true);
        }
    });
}

void DBDateEdit::readField()
{
    if (isModified() && isEditing(m_link->dataSet()))
        return;
    // Only the date part is shown; updateRecord stores an edited date with midnight as its time.
    dbe::Field *field = m_link->field();
    if (!field || field->isNull())
        setDate(QDate());
    else
        setDate(field->asDateTime().date());
    setModified(false);
}

bool DBDateEdit::updateRecord()
{
    dbe::Field *field = m_link->field();
    if (!isModified() || !field)
        return false;
    // Half-filled input or a date such as 31/02/2024 is refused before the field is touched, and
    // the text stays modified for correction.
    if (!isEmpty() && !date().isValid())
        throw dbe::Error(trText("'%1' não é uma data válida").arg(text()));
    beginEdit(*m_link->dataSet());
    if (isEmpty())
        m_link->field()->clear();
    else
        m_link->field()->setAsDateTime(QDateTime(date(), QTime(0, 0)));
    setModified(false);
    return true;
}

void DBDateEdit::exitEditor()
{
    // Storing runs ahead of the base class's handler call, so an invalid date throws here and
    // onExit does not run.
    updateRecord();
    DateEdit::exitEditor();
}

// --- DBLookupComboBox --------------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(this))
{
    setEditable(false);
    connect(m_link, &FieldLink::refresh, this, &DBLookupComboBox::readField);
    // activated comes from the user's choice, even of the entry already selected, and not from
    // setCurrentIndex, so filling the list writes nothing.
    connect(this, &QComboBox::activated, this, [this](int index) {
        guard([this, index] {
            choose(index, true);
            if (onCloseUp) {
                const auto handler = onCloseUp;
                handler();
            }
        });
    });
}

void DBLookupComboBox::setListSource(DataSource *source)
{
    // This cuts only what is connected to the combo box itself. The field link is a separate
    // receiver and keeps its connections even if it uses the same source.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    // A source can change its query, so the connections to the query are kept in a list and
    // replaced as a group.
    auto watch = [this](dbe::Query *q) {
        for (const auto &connection : std::as_const(m_listConnections))
            disconnect(connection);
        m_listConnections.clear();
        if (!q)
            return;
        // Reloaded when the rows change as a whole; moving the current row is our own doing.
        m_listConnections << connect(q, &dbe::Query::opened, this, &DBLookupComboBox::reload)
                          << connect(q, &dbe::Query::closed, this, &DBLookupComboBox::reload)
                          << connect(q, &dbe::Query::rowsReset, this, &DBLookupComboBox::reload);
    };
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, [this, watch](dbe::Query *q) {
            watch(q);
            reload();
        });
        watch(source->dataSet());
    } else {
        watch(nullptr);
    }
    reload();
}

void DBLookupComboBox::setKeyField(const QString &fieldName)
{
    m_keyField = fieldName;
    reload();
}

void DBLookupComboBox::setListField(const QString &fieldName)
{
    m_listField = fieldName;
    reload();
}

void DBLookupComboBox::reload()
{
    // Taken before clearing, because the key is looked up through the current index and m_keys,
    // and both are lost below.
    const QVariant previous = keyValue();
    // While this is set, a refresh does not search the half-filled key list and select or clear an
    // entry too early.
    m_loading = true;
    clear();
    m_keys.clear();
    dbe::Query *q = m_listSource ? m_listSource->dataSet() : nullptr;
    dbe::Field *key = (q && q->isActive()) ? q->findField(m_keyField) : nullptr;
    dbe::Field *list = (q && q->isActive()) ? q->findField(m_listField.isEmpty() ? m_keyField : m_listField) : nullptr;
    if (key && list) {
        // A lookup list is short (companies, warehouses): it is read whole.
        while (q->canFetchMore())
            q->fetchMore();
        for (int row = 0; row < q->fetchedRowCount(); ++row) {
            // Key and entry are added in step, so combo index, m_keys index and row number stay
            // the same; keyValue and choose rely on that.
            m_keys << q->rowValue(row, key->index());
            addItem(ui::displayText(q->rowValue(row, list->index())));
        }
    }
    // The first addItem on an empty combo box selects that entry by itself, which would look like
    // a choice.
    setCurrentIndex(-1);
    m_loading = false;
    // A bound box follows its field; an unbound one goes back to the earlier key, or to no
    // selection if that key has left the list.
    if (m_link->field())
        readField();
    else if (!previous.isNull())
        setKeyValue(previous);
}

QVariant DBLookupComboBox::keyValue() const
{
    const int index = currentIndex();
    return (index >= 0 && index < m_keys.size()) ? m_keys.at(index) : QVariant();
}

bool DBLookupComboBox::setKeyValue(const QVariant &key)
{
    for (int i = 0; i < m_keys.size(); ++i) {
        // A null or unknown key clears the selection and returns false. A match also moves the
        // list query to that row, but the bound field is not written.
        if (!key.isNull() && sameValue(m_keys.at(i), key)) {
            choose(i, false);
            return true;
        }
    }
    setCurrentIndex(-1);
    return false;
}

void DBLookupComboBox::choose(int index, bool fromUser)
{
    if (index < 0 || index >= m_keys.size())
        return;
    if (currentIndex() != index)
        setCurrentIndex(index);
    dbe::Query *q = m_listSource ? m_listSource->dataSet() : nullptr;
    // Record numbers start at 1: index 2 is record 3. Moving the list query makes the other
    // columns of the chosen row available to handlers.
    if (q && q->isActive() && q->recNo() != index + 1)
        q->setRecNo(index + 1);
    if (fromUser) {
        if (m_link->field()) {
            beginEdit(*m_link->dataSet());
            m_link->field()->setValue(m_keys.at(index));   // re-fetched: edit() may rebuild fields
        }
    }
}

void DBLookupComboBox::readField()
{
    if (m_loading)
        return;
    dbe::Field *field = m_link->field();
    if (!field)
        return;
    const QVariant v = field->value();
    for (int i = 0; i < m_keys.size(); ++i) {
        // Only the selection changes here; unlike setKeyValue, this leaves the current row of the
        // list query where it is.
        if (!v.isNull() && sameValue(m_keys.at(i), v)) {
            if (currentIndex() != i)
                setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

} // namespace ui
