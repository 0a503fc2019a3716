#include "engine/Cursor.h"

#include "engine/Connection.h"

namespace dbe {

Cursor::~Cursor()
{
    // Derived classes released their statements already.
    if (m_connection)
        m_connection->detachCursor(this);
}

void Cursor::setColumns(const QStringList &names, std::vector<FieldType> types)
{
    // Duplicate names get a suffix ("CODIGO", "CODIGO_1"), so every field can be found by name.
    QStringList unique;
    for (const QString &n : names) {
        QString name = n;
        int suffix = 0;
        while (unique.contains(name, Qt::CaseInsensitive))
            name = n + QLatin1Char('_') + QString::number(++suffix);
        unique << name;
    }
    m_names = unique;
    m_types = std::move(types);
    m_codec.setColumns(int(m_names.size()));
    m_writer.init(m_codec);
}

void Cursor::finish()
{
    m_atEnd = true;
    release();
    if (m_connection) {
        m_connection->detachCursor(this);
        m_connection = nullptr;
    }
}

void Cursor::bufferRemaining()
{
    fetchAll();
}

void Cursor::abandon()
{
    m_atEnd = true;
    release();
    m_connection = nullptr;
}

} // namespace dbe
