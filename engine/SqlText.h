#pragma once

#include <QString>
#include <QStringList>

#include "engine/EngineExport.h"

namespace dbe {

// Names of the ":name" parameters of a statement, upper case, each once, in order of first
// appearance; text in quotes and comments is skipped, and so is "::".
DBENGINE_EXPORT QStringList parameterNames(const QString &sql);

// True when the statement is made only of comments and blanks.
DBENGINE_EXPORT bool isCommentOnly(const QString &sql);

// The first non-empty line of a statement (for error messages).
DBENGINE_EXPORT QString firstLine(const QString &sql);

} // namespace dbe
