// Staged output as checked operations: a text or record file written under
// a temporary name beside its DOS name and put in place whole (the staged
// files of rt/dosfile.h). The stage lives in the file (TextFile::stage,
// RecordFile::stage); while it is open, every open of the file's name
// reaches the temporary file. A failure ends the program through RunErrorOn,
// naming the file, with the caller's line in the report, as every checked
// file operation does.
//
//   rt::assign(file, name);
//   rt::openStage(file, rt::StageMode::replace, "tag");
//   rt::create(file);       // the temporary file
//   rt::keepStage(file);    // from now on an early end publishes it
//   ...                     // write, close
//   rt::publishStage(file); // put in place
//
// A dry run (rt/dryrun.h) makes no stage: there openStage only foretells
// it, and ends the step (see foretellStage).
#pragma once

#include <cstdint>

#include "rt/dosfile.h"
#include "rt/failure.h"

namespace rt {

// Whether openStage only foretells its stage: while a dry run is on.
[[nodiscard]] bool stagesForetold();

// openStage in a dry run: what dosOpenStage would do for name, found without
// making anything (dosCheckStage). A stage that would fail ends the step
// through RunErrorOn at site, as the run's openStage would end the run; one
// that would open ends the step there as done (runStep returns true, and
// foretoldStage tells what was found), so that nothing after it in the step
// creates or writes the file.
[[noreturn]] void foretellStage(const char* name, StageMode mode, const Site& site);

// The half of openStage that does not depend on the types: opens the stage
// for name into stage, or ends the program with the report at site.
inline void openStageOf(const char* name, int& stage, StageMode mode, const char* tag,
                        NextStageName next, void* names, const Site& site) {
  if (stagesForetold()) foretellStage(name, mode, site);
  if (std::uint16_t code = dosOpenStage(name, mode, tag, stage, next, names); code != 0) {
    RunErrorOn(code, name, 1, site);
  }
}

// Opens a stage for the file's name (bound, not open). An exclusive stage
// whose name is taken when it is published fails with 80.
template <typename File>
void openStage(File& file, StageMode mode, const char* tag, Site site = Site::current()) {
  openStageOf(file.name, file.stage, mode, tag, nullptr, nullptr, site);
}

// openStage of an exclusive stage that tries other names when its name is
// taken meanwhile: next(names, name, code) writes the next DOS name to try
// (zero-terminated) and returns true, or leaves the code to fail with and
// returns false. It is called while the stage is published, also as the
// program ends after a failure, so it reports through code only, and names
// must live as long as the stage.
//   bool nextName(Names& names, char (&name)[80], std::uint16_t& code);
//   rt::openStage<nextName>(file, rt::StageMode::exclusive, "tag", names);
template <auto next, typename File, typename Names>
void openStage(File& file, StageMode mode, const char* tag, Names& names,
               Site site = Site::current()) {
  NextStageName typed = [](void* context, char(&name)[80], std::uint16_t& code) -> bool {
    return next(*static_cast<Names*>(context), name, code);
  };
  openStageOf(file.name, file.stage, mode, tag, typed, &names, site);
}

// From now on the file is published, not discarded, when the program ends
// before publishStage (a run-time error, a halt or the user interrupt).
template <typename File>
void keepStage(File& file) {
  dosKeepStage(file.stage);
}

// Puts the file (closed) in place and closes the stage. The file's name is
// then the one it was put in place under: for an exclusive stage that tried
// other names, the last one. A failure removes the temporary file and ends
// the program with the report at site, naming that name.
template <typename File>
void publishStage(File& file, Site site = Site::current()) {
  std::uint16_t code = dosPublishStage(file.stage, file.name);
  file.stage = -1;
  if (code != 0) RunErrorOn(code, file.name, 1, site);
}

}  // namespace rt
