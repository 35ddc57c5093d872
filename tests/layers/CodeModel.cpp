/*
 * Configures a CMake tree so that it leaves both an answer of CMake's file API and a Graphviz
 * graph of its targets, then reads the two into a CodeModel of targets, their source files,
 * include directories and dependency arrows. ConfigureForCodeModel must run first: it writes the
 * query file and the Graphviz options before running cmake, and ReadCodeModel returns an error
 * when either answer is absent. ReadCodeModel takes the newest index reply, follows it to the code
 * model and each target's own description, and keeps only sources that are not generated and lie
 * under the source root but outside the build root. The arrows come from the Graphviz graph; each
 * is labelled with the CMakeLists place taken from the file API's dependency backtraces.
 */
#include "layers/CodeModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {

namespace {

// Returns an empty object and sets error when the file cannot be opened or does not hold a JSON
// object; on success error is left untouched, so callers clear it beforehand.
QJsonObject readObject(const fs::path& file, std::string& error) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + file.string();
        return {};
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = file.string() + " is no JSON object";
        return {};
    }
    return doc.object();
}

// A value that is not a string gives an empty string.
std::string text(const QJsonValue& v) { return v.toString().toStdString(); }

// The place a backtrace names: the innermost command written in a CMake list (a function of
// cmake/ called from a list is named by its call), as "list:line".
std::string placeOf(const QJsonObject& graph, const QJsonValue& backtrace) {
    // Follows parent links from the backtrace's node, at most 64 hops; the first node with a line
    // is kept as fallback, and the first in a file named CMakeLists.txt is returned. A backtrace
    // of -1 or absent gives an empty string.
    const QJsonArray nodes = graph["nodes"].toArray();
    const QJsonArray files = graph["files"].toArray();
    std::string innermost;
    for (int n = backtrace.toInt(-1), hops = 0; n >= 0 && n < nodes.size() && hops < 64; ++hops) {
        const QJsonObject node = nodes[n].toObject();
        if (node.contains("line")) {
            const std::string file = text(files[node["file"].toInt()]);
            const std::string place = file + ":" + std::to_string(node["line"].toInt());
            if (innermost.empty()) innermost = place;
            if (fs::path(file).filename() == "CMakeLists.txt") return place;
        }
        n = node.contains("parent") ? node["parent"].toInt() : -1;
    }
    return innermost;
}

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The query of the code model, and the file of the target graph, in the configured tree.
const char* const kCodeModelQuery = ".cmake/api/v1/query/client-morvane/codemodel-v2";
// The graph file's name, relative to the build directory, for both writing and reading.
const char* const kGraphFile = "targets.dot";

// The links of CMake's target graph, as pairs of target names. Its lines name a node
//     "node3" [ label = "morvane_core", shape = octagon ];
// or a link
//     "node3" -> "node5" [ style = dotted ] // morvane_core -> morvane_db
std::vector<std::pair<std::string, std::string>> graphLinks(const std::string& dot) {
    // Collects all node names and link ids first and resolves them afterwards, so the lines' order
    // does not matter.
    std::map<std::string, std::string> names;
    std::vector<std::pair<std::string, std::string>> ids;
    std::istringstream lines(dot);
    const auto quoted = [](const std::string& line, size_t from, size_t& end) -> std::string {
        const size_t open = line.find('"', from);
        if (open == std::string::npos) return {};
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) return {};
        end = close + 1;
        return line.substr(open + 1, close - open - 1);
    };
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t");
        // Only lines starting with a quoted id can be nodes or links; headers, braces and blank
        // lines are skipped.
        if (first == std::string::npos || line[first] != '"') continue;
        size_t end = 0;
        const std::string id = quoted(line, first, end);
        const size_t arrow = line.find("->", end);
        const size_t label = line.find("label = ", end);
        // A line is a link when "->" comes before any "label = ". With the examples above, the
        // node line sets names["node3"] to "morvane_core" and the link line adds the pair (node3,
        // node5), which later becomes (morvane_core, morvane_db).
        if (arrow != std::string::npos && (label == std::string::npos || arrow < label)) {
            const std::string to = quoted(line, arrow, end);
            if (!to.empty()) ids.emplace_back(id, to);
        } else if (label != std::string::npos) {
            names[id] = quoted(line, label, end);
        }
    }
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& [from, to] : ids)
        if (names.count(from) && names.count(to)) links.emplace_back(names[from], names[to]);
    return links;
}

} // namespace

// An empty query file is enough for CMake's file API to answer a code-model request for this
// client. Returns an empty string on success, otherwise the failure with the whole configure log.
std::string ConfigureForCodeModel(const CMakeRun& run, const fs::path& source, const fs::path& build) {
    std::error_code ec;
    fs::create_directories(build / fs::path(kCodeModelQuery).parent_path(), ec);
    std::ofstream(build / kCodeModelQuery).flush();
    // One graph of every target; none of each target on its own.
    std::ofstream(build / "CMakeGraphVizOptions.cmake")
        << "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n";
    // The old graph is removed so that a failed run cannot leave a stale graph for ReadCodeModel
    // to read.
    fs::remove(build / kGraphFile, ec);
    const fs::path log = build / "configure.log";
    // Each argument is wrapped in single quotes after a space, so paths with spaces reach cmake as
    // one shell argument.
    const auto arg = [](const std::string& a) { return " '" + a + "'"; };
    const std::string command = arg(run.cmake) + arg("-S" + source.string()) + arg("-B" + build.string()) +
                                arg("-G" + run.generator) + arg("-DCMAKE_MAKE_PROGRAM=" + run.makeProgram) +
                                arg("-DCMAKE_C_COMPILER=" + run.cCompiler) + arg("-DCMAKE_CXX_COMPILER=" + run.cxxCompiler) +
                                arg("-DCMAKE_BUILD_TYPE=" + run.buildType) + arg("--graphviz=" + (build / kGraphFile).string()) +
                                " >" + arg(log.string()) + " 2>&1";
    if (std::system(command.c_str()) != 0) return "configuring " + source.string() + " failed:\n" + readText(log);
    return "";
}

CodeModel ReadCodeModel(const fs::path& buildDir, std::string& error) {
    error.clear();
    const fs::path replies = buildDir / ".cmake/api/v1/reply";
    fs::path index;
    std::error_code ec;
    // With the error code, a missing reply directory gives an empty loop instead of an exception,
    // and the empty index is reported below.
    for (const fs::directory_entry& e : fs::directory_iterator(replies, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("index-", 0) == 0 && e.path().extension() == ".json" && (index.empty() || e.path() > index))
            index = e.path(); // the names carry the time of the answer: the last is the newest
    }
    if (index.empty()) {
        error = "no answer of CMake's file API in " + replies.string() + ": configure the tree with ConfigureForCodeModel";
        return {};
    }
    // When the index cannot be read the lookups run on an empty object; error is checked right
    // after.
    const QJsonObject reply = readObject(index, error)["reply"].toObject()["client-morvane"].toObject();
    if (!error.empty()) return {};
    const QString modelFile = reply["codemodel-v2"].toObject()["jsonFile"].toString();
    if (modelFile.isEmpty()) {
        error = index.string() + " answers no code-model query of the client morvane";
        return {};
    }
    const QJsonObject model = readObject(replies / modelFile.toStdString(), error);
    if (!error.empty()) return {};

    CodeModel result;
    // Both roots are normalized so that the lexically_relative tests below compare like with like.
    result.sourceRoot = fs::path(text(model["paths"].toObject()["source"])).lexically_normal();
    result.buildRoot = fs::path(text(model["paths"].toObject()["build"])).lexically_normal();
    // Only the first configuration is read.
    const QJsonObject configuration = model["configurations"].toArray().first().toObject();
    const QJsonArray directories = configuration["directories"].toArray();
    const QJsonArray targets = configuration["targets"].toArray();

    std::map<std::string, size_t> byId;
    std::map<std::pair<size_t, size_t>, std::string> places;
    for (const QJsonValue& t : targets) {
        // Targets are pushed in the order of the targets array, so index i below addresses the
        // same target in both.
        byId.emplace(text(t["id"]), result.targets.size());
        result.targets.push_back(CodeTarget{text(t["name"]), "", {}, {}, {}});
    }
    // Keeps paths under the source root but outside the build root. With source /s and build
    // /s/build, /s/src/a.cpp gives rel src/a.cpp and inBuild ../src/a.cpp and is kept;
    // /s/build/g.cpp gives inBuild g.cpp and is dropped.
    const auto inSource = [&](const fs::path& p) {
        const fs::path rel = p.lexically_relative(result.sourceRoot);
        const fs::path inBuild = p.lexically_relative(result.buildRoot);
        return !rel.empty() && *rel.begin() != ".." && (inBuild.empty() || *inBuild.begin() == "..");
    };
    for (int i = 0; i < targets.size(); ++i) {
        CodeTarget& target = result.targets[i];
        const QJsonObject desc = readObject(replies / text(targets[i]["jsonFile"]), error);
        if (!error.empty()) return {};
        const std::string folder = text(directories[targets[i]["directoryIndex"].toInt()].toObject()["source"]);
        // CMake names the top directory "."; it is stored as an empty folder.
        target.listFolder = folder == "." ? "" : folder;

        const QJsonArray groups = desc["compileGroups"].toArray();
        for (const QJsonValue& s : desc["sources"].toArray()) {
            if (s["isGenerated"].toBool()) continue;
            const fs::path path = (result.sourceRoot / text(s["path"])).lexically_normal();
            if (!inSource(path)) continue;
            target.sources.push_back(path.lexically_relative(result.sourceRoot).generic_string());
            // Sources without a compile group, such as headers, are listed but get no unit with
            // include directories.
            if (!s.toObject().contains("compileGroupIndex")) continue;
            Unit unit{path, {}};
            for (const QJsonValue& inc : groups[s["compileGroupIndex"].toInt()]["includes"].toArray())
                unit.includeDirs.push_back(fs::path(text(inc["path"])).lexically_normal());
            target.units.push_back(std::move(unit));
        }
        // Where CMake's dependencies say an arrow comes from; they also hold what comes along
        // with a library linked, and in a cycle of static libraries only an order of them, so
        // the arrows themselves are the graph's.
        const QJsonObject graph = desc["backtraceGraph"].toObject();
        for (const QJsonValue& d : desc["dependencies"].toArray()) {
            const auto to = byId.find(text(d["id"]));
            // Only dependencies on targets of this model get a place, keyed by the pair of target
            // indexes.
            if (to != byId.end()) places[{size_t(i), to->second}] = placeOf(graph, d["backtrace"]);
        }
    }
    const fs::path graphFile = buildDir / kGraphFile;
    if (!fs::exists(graphFile)) {
        error = "no target graph " + graphFile.string() + ": configure the tree with ConfigureForCodeModel";
        return {};
    }
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < result.targets.size(); ++i) byName.emplace(result.targets[i].name, i);
    for (const auto& [fromName, toName] : graphLinks(readText(graphFile))) {
        const auto from = byName.find(fromName), to = byName.find(toName);
        if (from == byName.end() || to == byName.end()) continue; // a library from outside
        const auto place = places.find({from->second, to->second});
        // An arrow with no matching dependency of the file API gets an empty place.
        result.targets[from->second].arrows.push_back(Arrow{to->second, place == places.end() ? "" : place->second});
    }
    return result;
}

} // namespace layers
