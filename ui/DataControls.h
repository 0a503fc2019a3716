#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <functional>

#include "ui/DataSource.h"
#include "engine/Query.h"

class QAbstractButton;
class QButtonGroup;
class QRadioButton;

namespace ui {



// Text of a field value as the controls and grids show it: whole numbers without decimals,
// dates as "dd/MM/yyyy" (with the time when it is not midnight).
QString displayText(const QVariant &value);
// Writes text typed by the user into a field, converting it to the field's type; empty text
// stores NULL. Throws dbe::Error when the text is not a number or date the field can take.
void setFieldText(dbe::Field &field, const QString &text);
// Puts the dataset of a field into edit state when it is browsing, as typing into a bound
// control does.
void beginEdit(dbe::Query &query);

// A caption label for a control: the label is the control's buddy, so Alt+mnemonic reaches the
// control and screen readers announce the caption with it.
QLabel *captionLabel(const QString &text, QWidget *buddy, QWidget *parent);

// The binding of one control to one field of a data source. Controls own one.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &fieldName);
    const QString &dataField() const { return m_fieldName; }

    dbe::Query *dataSet() const;
    dbe::Field *field() const;          // null when unbound, closed or missing
    bool canModify() const;             // bound to an open dataset

Q_SIGNALS:
    void refresh();                     // the control should re-read its field

private:
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_recordConnection, m_setConnection;
    QString m_fieldName;
};

enum class CharCase { Normal, Upper, Lower };

// Edit bound to a field. Typed text goes to the field when the focus leaves (or on
// updateRecord()); then the exit handler runs. A handler that raises keeps the focus here.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }
    dbe::Field *field() const { return m_link->field(); }

    void setCharCase(CharCase charCase);
    // F3 clicks this button when it is enabled (the lookup button beside a coded field).
    void setLookupButton(QAbstractButton *button) { m_lookupButton = button; }

    // Writes the typed text into the field; false when nothing was typed since the last read.
    bool updateRecord();

    // Runs after the focus left the edit and its text went to the field.
    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readField();

    FieldLink *m_link;
    CharCase m_charCase = CharCase::Normal;
    QPointer<QAbstractButton> m_lookupButton;
};

// Multi-line text bound to a field. Enter breaks the line.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }
    void setMaxLength(int length) { m_maxLength = length; }   // 0 = no limit
    int maxLength() const { return m_maxLength; }

    bool updateRecord();
    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void readField();

    FieldLink *m_link;
    int m_maxLength = 0;
    bool m_modified = false;
    bool m_reading = false;
};

// Read-only text of a field (the name beside a code, a display-only value).
class DBLabel : public QLabel
{
    Q_OBJECT
public:
    explicit DBLabel(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }

private:
    FieldLink *m_link;
};
using DBText = DBLabel;

// Check box bound to a field: ticked stores valueChecked, unticked valueUnchecked; a field
// holding neither shows unticked.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }
    void setValues(const QString &valueChecked, const QString &valueUnchecked);
    const QString &valueChecked() const { return m_checked; }
    const QString &valueUnchecked() const { return m_unchecked; }

    std::function<void()> onClick;

private:
    void readField();
    void writeField(bool checked);

    FieldLink *m_link;
    QString m_checked = QStringLiteral("1");
    QString m_unchecked = QStringLiteral("0");
    bool m_reading = false;
};

// Radio group bound to a field: each item stores its value; a field holding no item's value
// selects none.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    struct Item
    {
        QString caption;
        QVariant value;
    };

    explicit DBRadioGroup(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }
    void setItems(const QList<Item> &items, int columns = 1);
    void setItemCaption(int index, const QString &caption);
    int count() const;
    QRadioButton *button(int index) const;
    int itemIndex() const;                  // -1 when none is selected
    void setItemIndex(int index);           // writes the field like a click
    QVariant value() const;                 // value of the selected item; null when none
    void setTabStop(bool on);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    std::function<void()> onClick;

private:
    void readField();
    void select(int index, bool fromUser);

    FieldLink *m_link;
    QButtonGroup *m_group;
    QList<Item> m_items;
    bool m_reading = false;
    bool m_readOnly = false;
};

// Date editor for date-only values, typed through the mask "dd/mm/yyyy". Empty is a state of
// its own (no date), which the screens test for.
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const;                     // null when empty or not a valid date
    void setDate(const QDate &date);        // a null date empties the editor
    bool isEmpty() const;
    void clearDate() { setDate(QDate()); }

    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    virtual void exitEditor();

private:
    void showCalendar();
};

// Date editor bound to a date field; it stores the date at midnight and empty as NULL.
class DBDateEdit : public DateEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }
    const QString &dataField() const { return m_link->dataField(); }

    bool updateRecord();

protected:
    void exitEditor() override;

private:
    void readField();

    FieldLink *m_link;
};

// Combo box listing the rows of a query (listField shown, keyField kept). Choosing a row makes
// it the list query's current record and, when bound, writes the key into the data field.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(DataSource *source);
    DataSource *listSource() const { return m_listSource; }
    void setKeyField(const QString &fieldName);
    void setListField(const QString &fieldName);
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &fieldName) { m_link->setDataField(fieldName); }

    QVariant keyValue() const;              // null when nothing is chosen
    // Chooses the row with this key (numbers compared as numbers); false when absent.
    bool setKeyValue(const QVariant &key);
    // Re-reads the list query's rows.
    void reload();

    // The user chose a row (the list closed on it).
    std::function<void()> onCloseUp;

private:
    void choose(int index, bool fromUser);
    void readField();

    FieldLink *m_link;
    QPointer<DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
    bool m_loading = false;
};

} // namespace ui
