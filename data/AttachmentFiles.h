#pragma once

#include <QString>
#include <optional>

// Where attachments of purchase requests go when a user opens one, and how large a file may be
// attached.
//
// Copies opened for viewing are private to the user: they live under a folder of the temporary
// location that only its owner may enter (0700), inside a folder of this process, one subfolder
// per attachment (two attachments of the same name never replace each other), under a cleaned
// name (no folder parts, no ".."). When another user took the user folder's name first (their
// folder, a link, a file), this process's folder is a fresh private one beside it. Everything this process wrote there goes when the module is
// unloaded (LibExit).
namespace attachments {

// The largest file that may be attached, in bytes: the setting "MAX SIZE MB" of the section
// [attachments] of the module's configuration file, or the environment variable
// ERP_ATTACHMENT_MAX_MB (whole megabytes of 1024 * 1024 bytes); 50 when unset, not a
// positive whole number or above MaxFileMegabytes.
qint64 maxFileBytes();
constexpr int DefaultMaxFileMegabytes = 50;
// The largest setting taken: a file is stored as one value, and the largest value SQLite takes is
// 1,000,000,000 bytes (PostgreSQL's: 1 GB).
constexpr int MaxFileMegabytes = 953;

// The name without the characters that reorder the text around them (U+202A-U+202E,
// U+2066-U+2069, U+200E, U+200F, U+061C): with them "fatura<U+202E>fdp.exe" reads as a PDF.
QString withoutBidiControls(const QString &fileName);

// The file-name part of a stored name, safe to create in a folder of ours: folder parts of either
// separator dropped, direction controls removed (withoutBidiControls), control characters and
// characters Windows refuses replaced by "_", leading and trailing dots and blanks removed;
// "anexo" when nothing is left.
QString cleanFileName(const QString &storedName);

// The folder for the copy of one attachment, created (owner-only) when missing. Throws dbe::Error
// with the reason when it cannot be made private.
QString viewFolder(const QString &attachmentKey);

// The folder of this process that holds every subfolder; empty until viewFolder made it.
QString sessionFolder();

// Removes every copy this process wrote (and the user's folder when nothing else is left in it).
void removeViewCopies();

// Whether a file of this name or these first bytes is a program or script the system would run
// rather than show.
bool isExecutableType(const QString &fileName, const QByteArray &firstBytes);

} // namespace attachments
