// Where the program's installed data lives: the help document and the sample day files.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The folders that may hold the installed data, in the order to look in them: ../share/almiko
// next to the program (../../share/almiko for the helper programs under libexec/almiko), so that a
// build tree or a moved installation finds its own, then the folder it was installed to. Only
// folders that exist.
std::vector<std::string> InstalledDataFolders();

// The folder of the sample day files the program ships (examples/ in the first of them that has
// one), empty when there is none.
std::string SampleFolder();

}  // namespace platform
