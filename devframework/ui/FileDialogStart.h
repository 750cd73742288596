#pragma once
// The folder a file dialog starts in. A dialog given a folder that is not there would open in
// the working directory or the program's folder, where the user's files do not belong. UI thread.

#include <QString>

namespace kv::ui {

// `wanted` when it is an existing folder (an existing file gives its folder). A missing folder
// under the common application-data folder (the programs' own Data and Report folders) is made
// first; any other folder that is missing, relative or empty gives the user's documents folder
// (the home folder where there is none).
QString FileDialogStartFolder(const QString& wanted);

}  // namespace kv::ui
