// Products of the studio's benchmarks, written as model files: a root with N parameters of the six
// kinds, and an owner of its own whose parameters the commands work on.
#pragma once

#include <filesystem>
#include <string>

namespace bench::studio {

/// The object whose parameters the studio's commands work on, and the parameter they edit.
inline constexpr const char* kOwnerPath = "Bracket/Owner";
inline constexpr const char* kEditedPath = "Bracket/Owner/Q50";
/// Parameters the owner holds.
inline constexpr int kOwnerSize = 100;

/// A model of `count` parameters in all: the root holds `count - kOwnerSize` of the six kinds
/// (limits and tolerances on the numeric ones), the owner the rest, in the reverse order of their
/// titles so that sorting them by title moves every one. No publications.
std::string ProductText(int count);

/// The model file of `count` parameters, written once per process into a temporary folder that
/// goes with it; an empty path when it cannot be written.
const std::filesystem::path& ProductFile(int count);

/// The URL of an SQLite repository holding that product (root `Bracket`) at its first revision,
/// made once per process beside the file, so that the studio and the web page commit their edits
/// to the same kind of store; empty when it cannot be made.
const std::string& ProductRepository(int count);

} // namespace bench::studio
