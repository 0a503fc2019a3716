#pragma once
// A development database for screen tests: the real schema in a temporary file served as
// "Data_Base", a small list table DURVO_MAT.TESTE_LISTA, the user's rights, and a capture of what
// reaches the application exception handler.

#include <QStringList>
#include <QTest>

#include "tests/support/FixtureDatabase.h"
#include "engine/Database.h"
#include "tests/support/ScreenDriver.h"

struct ScreenFixture
{
    testsupport::FixtureDatabase db;
    testsupport::ReportedErrors reportedErrors;

    ScreenFixture()
    {
        db.bindAlias();
        db.exec(QStringLiteral("CREATE TABLE DURVO_MAT__TESTE_LISTA (ID NUMBER(10), NOME VARCHAR2(40), VALOR NUMBER(10))"));
    }

    // Rows (ID, NOME, VALOR) = (i, names[i-1], 10 * i).
    void addRows(const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO DURVO_MAT__TESTE_LISTA VALUES (?1, ?2, ?3)"),
                    {i + 1, names.at(i), 10 * (i + 1)});
    }

    // The fixture user's rights; a null QVariant stores NULL.
    void setRights(const QVariant &noInsert, const QVariant &noUpdate, const QVariant &noDelete)
    {
        db.exec(QStringLiteral("DELETE FROM DURVO__DIREITO_USUARIO WHERE USUARIO = ?1"), {db.user()});
        db.exec(QStringLiteral("INSERT INTO DURVO__DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE)"
                               " VALUES (?1, ?2, ?3, ?4)"),
                {db.user(), noInsert, noUpdate, noDelete});
    }
};

using testsupport::showActive;
