#pragma once

// QTEST_MAIN for tests that also run on PostgreSQL (a CTest variant with
// DBE_TEST_DRIVER=POSTGRESQL): without ERP_TEST_PG_URL such a variant exits with the skip code
// before anything runs.

#include <QTest>

#include "tests/support/FixtureDatabase.h"

#define FIXTURE_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, testsupport::FixtureDatabase::skipWithoutServer(); QTEST_MAIN_SETUP())
