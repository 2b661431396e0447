#pragma once
// The report-image function: templates pass every picture name through it, so
// that a missing picture, or a picture switched off ("gg"), prints as the blank
// picture instead of failing.
//
//   QString file = zrm::MYUDFB(pub("nome_imagem").toString());
//
// The work folder is "BMPTEMP" under the per-user temporary folder
// (paths::tempFolder(), mode 0700), made when missing. A name of a file that
// exists (a full path, a Windows-style path, or relative to the program folder;
// trailing blanks of a stored column ignored) comes back unchanged. Anything
// else ("gg", "", a missing file, a folder) gets a fresh copy of the blank
// picture LOGO/_vazio.bmp, written as BMPTEMP/_vazio.bmp, and the path of that
// copy. A link found as BMPTEMP or as the copy is never followed nor
// overwritten, and a BMPTEMP of another user is not used: the copy is then not
// made (a BMPTEMP of ours that others could write into is made private again). Without a copy (no blank picture, a
// link in the way, a write failure) the result is "", which prints nothing.
#include <QString>

namespace zrm {

QString MYUDFB(const QString &name);

namespace myudfb {
// BMPTEMP under the per-user temporary folder (not made).
QString workFolder();
// The path MYUDFB gives for the blank picture: workFolder()/_vazio.bmp.
QString blankCopy();
} // namespace myudfb

} // namespace zrm
