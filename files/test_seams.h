// Seams for the tests of the file writers: a hook called at each step of a write (the tests stop,
// fail or kill the writer there, or change the file under it) and the way of file systems
// without nameless files. The programs never set them.
#pragma once

#include <functional>
#include <string_view>

namespace files::testing {

// Called with the name of each step a writer reaches: "written" (a new file's content is
// written), "named" (it has its temporary name), "replaced" (it stands at its path), and the
// steps the writers built on this library name. An empty function stops it.
void SetStepHookForTesting(std::function<void(std::string_view step)> hook);

// While set, NewFile takes the way of file systems without O_TMPFILE.
void UseNamedTemporariesForTesting(bool named);

// For the writers: calls the hook, if any, with step.
void Reached(std::string_view step);
bool NamedTemporaries();

}  // namespace files::testing
