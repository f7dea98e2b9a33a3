// ofSystemUtils: what a file dialog hands back.
//
// Provides:
//   ofFileDialogResult (filePath, fileName, bSuccess; getPath(), getName())
// Leaves out: ofSystemLoadDialog, ofSystemSaveDialog, ofSystemAlertDialog,
//   ofSystemTextBoxDialog; the program's dialogs are its own and fill in this
//   struct.
#pragma once

#include <string>

class ofFileDialogResult {
public:
    std::string getName() const { return fileName; }
    std::string getPath() const { return filePath; }

    std::string filePath;  // full path as chosen, UTF-8; empty when cancelled
    std::string fileName;  // last component of filePath
    bool bSuccess = false;  // a path was chosen
};
