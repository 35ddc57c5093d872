#pragma once
// The include rule between the source folders: each folder has a tier, and a file includes only
// from its own folder and from folders of lower tiers. So nothing reaches up, and folders of one
// tier (the feature folders, the libraries) never reach into each other: what two of them share
// must move below both.
#include "layers/CodeModel.h"

#include <map>
#include <string>
#include <vector>

namespace layers {

struct Folder {
    std::string path; // relative to the source root, without a trailing '/'
    int tier;
};

// The source folders as they stand, lowest tier first.
const std::vector<Folder>& SourceFolders();

// The folder a path (a file, or an include as written) lies in: the longest listed folder that
// is a prefix of it; empty when none is.
std::string FolderOf(const std::vector<Folder>& folders, const std::string& path);

struct Include {
    std::string name; // as written between the quotes or brackets
    bool angled;      // <...>: searched in the include folders only
};

// The includes of a source text, in order, of either form; those in comments are none.
std::vector<Include> IncludesOf(const std::string& text);

// Every include of a file in a tiered folder that finds a file of a folder the rule does not let
// it reach, as "file: include as written -> file found" (paths relative to the source root).
// An include is looked up as the compiler does: "..." first beside the including file, then
// both forms in the include folders the source is compiled with, in order; for a header, those
// of every source that reaches it, and for a header no compiled source reaches, those of the
// sources of its folder (else the source root). What is found nowhere in the source tree (the
// system's and Qt's headers, generated files) is outside the rule.
std::vector<std::string> IncludeViolations(const std::vector<Folder>& folders, const CodeModel& model);

} // namespace layers
