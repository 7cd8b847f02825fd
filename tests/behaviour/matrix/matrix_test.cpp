// Every feature of a run crossed with every edge a photo folder can hold, checked by what
// must always be true rather than by what each case should print:
//  - every photo, and every file that isn't one of the gallery's own outputs (a sentinel
//    folder beside the photo folder, a subfolder of photos inside it), keeps its bytes;
//  - the run finishes with every photo on the page, or ends with a message naming the
//    cause;
//  - every href, src and srcset of the page, read as a browser reads it, reaches the
//    file it should;
//  - a further unchanged run keeps every thumbnail and leaves the same bytes, and so
//    does a run that makes every thumbnail again;
//  - nothing stray is left.
// A new feature adds a row to kFeatures, a new edge a row to kEdges; both tables are
// crossed whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "captiontable.h"
#include "failure.h"
#include "failureof.h"
#include "filenames.h"
#include "files.h"
#include "galleryrun.h"
#include "hostilenames.h"
#include "jpegfixtures.h"
#include "language.h"
#include "permissions.h"
#include "recordingview.h"
#include "testfiles.h"
#include "text1251.h"
#include "utf8text.h"

using namespace brovanta;

namespace {

// ---- The file system as bytes -------------------------------------------------------

// What stands at a path, never following a link: a file's bytes, a link's target, a
// folder's or a fifo's kind.
struct Entry {
    char kind = '?';  // f file, l link, d folder, p fifo
    QByteArray data;  // a file's bytes, a link's target
    bool operator==(const Entry&) const = default;
};

// The file's bytes, its name taken as it is; empty when it can't be read.
QByteArray Bytes(const QByteArray& path) {
    try {
        return ReadWholeFile(NameFromDisk(path));
    } catch (const Failure&) {
        return {};
    }
}

using Tree = QMap<QByteArray, Entry>;

void Walk(const QByteArray& root, const QByteArray& relative, Tree& tree,
          const std::function<bool(const QByteArray&)>& skip) {
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir) return;
    while (const dirent* e = ::readdir(dir.get())) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        if (skip(path)) continue;
        const QByteArray full = root + '/' + path;
        struct stat st {};
        if (::lstat(full.constData(), &st) != 0) continue;
        Entry entry;
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            target.truncate(
                std::max<ssize_t>(0, ::readlink(full.constData(), target.data(), 4096)));
            entry = {'l', target};
        } else if (S_ISDIR(st.st_mode)) {
            entry = {'d', {}};
            Walk(root, path, tree, skip);
        } else if (S_ISREG(st.st_mode)) {
            entry = {'f', Bytes(full)};
        } else {
            entry = {'p', {}};
        }
        tree.insert(path, entry);
    }
}

Tree TreeOf(const QByteArray& root, const std::function<bool(const QByteArray&)>& skip = {}) {
    Tree tree;
    Walk(
        root, {}, tree, skip ? skip : [](const QByteArray&) { return false; });
    return tree;
}

struct stat Lstat(const QByteArray& path) {
    struct stat st {};
    ::lstat(path.constData(), &st);
    return st;
}

// ---- The page as a browser reads it -------------------------------------------------

// HTML reads the references &#128;–&#159; as the characters Windows-1252 has there.
char16_t Windows1252(uint code) {
    static const char16_t table[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return code >= 0x80 && code <= 0x9F ? table[code - 0x80] : char16_t(code);
}

QString DecodeReferences(const QString& text) {
    static const QRegularExpression reference(QStringLiteral("&(#(\\d+)|amp|quot|lt|gt);"));
    QString out;
    qsizetype at = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        if (!m.captured(2).isEmpty()) {
            const uint code = m.captured(2).toUInt();
            if (code > 0xFFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            else
                out += QChar(Windows1252(code));
        } else {
            static const QMap<QString, QString> named{
                {Q("amp"), Q("&")}, {Q("quot"), Q("\"")}, {Q("lt"), Q("<")}, {Q("gt"), Q(">")}};
            out += named[m.captured(1)];
        }
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// A relative URL as the bytes of the path it asks for: the text as UTF-8, then
// percent-decoded.
QByteArray UrlPathBytes(const QString& url) {
    return QByteArray::fromPercentEncoding(url.toUtf8());
}

struct PageLink {
    QByteArray attribute;  // href, src, srcset or popup (the pop-up script's argument)
    QByteArray path;       // what the browser asks for, relative to the page
};

std::vector<PageLink> LinksOf(const QByteArray& page) {
    const QString text = FromWindows1251(page);
    std::vector<PageLink> links;
    static const QRegularExpression attribute(QStringLiteral("\\b(href|src|srcset)=\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QByteArray name = m.captured(1).toLower().toLatin1();
        QString value = DecodeReferences(m.captured(2));
        if (name == "srcset") value = value.section(u' ', 0, 0);
        if (value.startsWith(Q("javascript:"))) {
            // The browser percent-decodes a javascript: link once before running it; the
            // script then opens its argument as a URL.
            const QString script = QString::fromUtf8(UrlPathBytes(value.mid(11)));
            static const QRegularExpression call(QStringLiteral("^OpenPopUp\\('([^']*)',''\\);$"));
            const auto c = call.match(script);
            EXPECT_TRUE(c.hasMatch()) << script.toStdString();
            links.push_back({"popup", UrlPathBytes(c.captured(1))});
            continue;
        }
        if (name == "src" && value.endsWith(Q("popup.js"))) continue;
        links.push_back({name, UrlPathBytes(value)});
    }
    return links;
}

// ---- The matrix ---------------------------------------------------------------------

// A photo folder with photos, a subfolder of photos and a sentinel folder beside it.
class Gallery {
public:
    Gallery() : root_(DiskName(scratch_.path())) {
        ::mkdir(photos().constData(), 0777);
        ::mkdir((photos() + "/sub").constData(), 0777);
        ::mkdir(outside().constData(), 0777);
        in.folder = QDir(NameFromDisk(photos()));
        names = {"a.jpg", "b.jpg"};
    }

    QByteArray photos() const { return root_ + "/photos"; }
    QByteArray outside() const { return root_ + "/sentinel"; }
    QByteArray at(const QByteArray& relative) const { return photos() + '/' + relative; }

    // Writes the photos, the subfolder's photo and the sentinel's files.
    void fill() {
        int shade = 0;
        for (const QByteArray& name : names) {
            ASSERT_TRUE(WriteBytesAtName(NameFromDisk(photos()), name, Photo(shade++)));
            in.photoList << NameFromDisk(name);
        }
        in.photoList.sort();  // the run orders them itself; the list's order doesn't matter
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(photos() + "/sub"), "a.jpg", Photo(7)));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "a.jpg", "the user's own a.jpg\n"));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "popup.js", "// the user's\n"));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(outside()), "index.html", "<p>the user's</p>\n"));
        ASSERT_TRUE(WriteBytesAtName(NameFromDisk(photos()), "captions.of",
                                     ToWindows1251(Q("a.jpg\r\nПодпись\r\n"))));
    }

    static QByteArray Photo(int shade) {
        fixtures::PhotoRecipe recipe;
        recipe.quality = 80 + shade;  // every photo's bytes its own
        return fixtures::MakePhoto(recipe);
    }

    // The run's outputs: the thumbnail folder and the page, when the run makes them.
    bool isOutput(const QByteArray& relative) const {
        const QByteArray dir = DiskName(in.settings.ResultDir);
        return relative == dir || relative.startsWith(dir + '/') ||
               (!in.settings.NoHtml && relative == DiskName(in.settings.ResultName));
    }

    // Everything the run must leave as it is, from the root.
    Tree untouchable() const {
        const qsizetype prefix = QByteArray("photos/").size();
        return TreeOf(root_, [this, prefix](const QByteArray& path) {
            return path.startsWith("photos/") && isOutput(path.mid(prefix));
        });
    }

    struct Outcome {
        std::optional<RunEnd> end;  // none when the run throws
        QString failure;            // the Failure that ended the run, or empty
        RecordingView view;
    };

    Outcome run() {
        WaitForTheFileClockToPass(NameFromDisk(photos()));
        Outcome out;
        CaptionTable table;
        RunSnapshot snapshot;
        out.failure =
            FailureOf([&] { out.end = GenerateGallery(in, table, out.view, snapshot, 2); });
        return out;
    }

    RunInputs in;
    QList<QByteArray> names;

private:
    ScratchFolder scratch_;
    QByteArray root_;
};

struct Feature {
    const char* label;
    Language language;  // of the windows and messages while it runs
    std::function<void(RunInputs&)> first;
    std::function<void(RunInputs&)> second;  // the settings of a further run, or none
};

void Defaults(RunInputs&) {}

const Feature kFeatures[] = {
    {"FirstRun", Language::Russian, Defaults, {}},
    {"Force", Language::English, Defaults, [](RunInputs& in) { in.settings.ConvertAll = true; }},
    {"ScaleChange", Language::Russian, Defaults, [](RunInputs& in) { in.thumbnailScale = 1; }},
    {"QualityChange", Language::English, Defaults,
     [](RunInputs& in) { in.settings.JpegQuality = 60; }},
    {"Lazy", Language::Russian, [](RunInputs& in) { in.settings.LazyLoading = true; }, {}},
    {"Finer", Language::English, [](RunInputs& in) { in.settings.HiDpiThumbnails = true; },
     [](RunInputs& in) { in.thumbnailScale = 3; }},
    {"ScriptAndEsc",
     Language::Russian,
     [](RunInputs& in) {
         in.settings.UseScript = true;
         in.settings.PopupEscape = true;
     },
     {}},
    {"NoHtml", Language::English, [](RunInputs& in) { in.settings.NoHtml = true; },
     [](RunInputs& in) { in.settings.ConvertAll = true; }},
    {"ByTime", Language::Russian, [](RunInputs& in) { in.settings.SortMode = 3; }, {}},
    {"Captions",
     Language::English,
     [](RunInputs& in) {
         in.settings.UseCaptions = true;
         in.captions = {true, Q("captions.of")};
     },
     {}},
};

// What an edge expects of a run made with these inputs: nothing (it finishes), or a
// failure whose message holds this text, in the language of the run.
using Expectation = std::function<QString(const RunInputs&, Language)>;

struct Edge {
    std::string label;
    std::function<void(Gallery&)> prepare;  // before the photos are written
    std::function<void(Gallery&)> plant;    // after
    Expectation fails;
    std::function<void(Gallery&)> betweenRuns = {};
};

Expectation Finishes() {
    return [](const RunInputs&, Language) { return QString(); };
}
Expectation FailsNaming(const char* russian, const char* english = nullptr) {
    return [=](const RunInputs&, Language language) {
        return Q(language == Language::English && english ? english : russian);
    };
}

auto Names(const QList<QByteArray>& names) {
    return [names](Gallery& g) { g.names = names; };
}

void Nothing(Gallery&) {}

void Symlink(const QByteArray& target, const QByteArray& at) {
    ASSERT_EQ(::symlink(target.constData(), at.constData()), 0) << at.constData();
}

// Where a planted link leads, from the folder that holds it: a link at a folder's name
// leads to a folder, one at a file's name to a file of that name (or to a folder).
struct Target {
    const char* label;
    std::function<QByteArray(const Gallery&, const QByteArray& file)> path;  // file: or empty
};

const Target kTargets[] = {
    {"Up", [](const Gallery&, const QByteArray&) { return QByteArray(".."); }},
    {"Here", [](const Gallery&, const QByteArray&) { return QByteArray("."); }},
    {"Subfolder",
     [](const Gallery& g, const QByteArray& file) {
         return g.photos() + "/sub" + (file.isEmpty() ? "" : "/" + file);
     }},
    {"Outside",
     [](const Gallery& g, const QByteArray& file) {
         return g.outside() + (file.isEmpty() ? "" : "/" + file);
     }},
    {"Nowhere", [](const Gallery&, const QByteArray&) { return QByteArray("missing"); }},
};

// A link planted at each name the run writes, leading to each target.
std::vector<Edge> PlantedLinks() {
    struct At {
        const char* label;
        QByteArray name;
        QByteArray file;  // the file's own name; empty for a folder
        Expectation fails;
    };
    const At places[] = {
        {"ThumbnailFolder", "lowsrc", "", FailsNaming("lowsrc")},
        {"FinerFolder", "lowsrc/2x", "",
         [](const RunInputs& in, Language) {
             return in.settings.HiDpiThumbnails && in.thumbnailScale > 0 ? Q("2x") : QString();
         }},
        {"Thumbnail", "lowsrc/a.jpg", "a.jpg", Finishes()},
        {"PopupScript", "lowsrc/popup.js", "popup.js", Finishes()},
        {"Page", "index.html", "index.html", Finishes()},
    };
    std::vector<Edge> edges;
    for (const At& place : places)
        for (const Target& target : kTargets) {
            const QByteArray name = place.name, file = place.file;
            const auto path = target.path;
            edges.push_back({std::string("LinkAt") + place.label + "To" + target.label, Nothing,
                             [name, file, path](Gallery& g) {
                                 if (name.contains('/')) ::mkdir(g.at("lowsrc").constData(), 0777);
                                 Symlink(path(g, file), g.at(name));
                             },
                             place.fails});
        }
    return edges;
}

std::vector<Edge> AllEdges() {
    std::vector<Edge> edges;
    for (const HostileName& name : HostileNames())
        edges.push_back(
            {std::string(name.label) + "Names", Names({"a.jpg", name.bytes}), Nothing, Finishes()});
    std::vector<Edge> others = {
        {"FolderInTheWay", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ::mkdir(g.at("lowsrc/a.jpg").constData(), 0777);
         },
         FailsNaming("на этом месте папка с тем же именем", "a folder of that name is in the way")},
        {"FifoInTheWay", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ASSERT_EQ(::mkfifo(g.at("lowsrc/a.jpg").constData(), 0600), 0);
         },
         FailsNaming("это не обычный файл", "it is not a regular file")},
        {"FileAtTheThumbnailFolder", Nothing,
         [](Gallery& g) { ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.photos()), "lowsrc", "x")); },
         FailsNaming("на её месте файл", "a file of that name is in the way")},
        {"ReadOnlyThumbnail", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.at("lowsrc")), "a.jpg", "old"));
             ::chmod(g.at("lowsrc/a.jpg").constData(), 0444);
         },
         FailsNaming("только для чтения", "read-only")},
        // A gallery file that can't be created ends the run naming it, as a notice.
        {"FolderAtThePopupScript", Nothing,
         [](Gallery& g) {
             ::mkdir(g.at("lowsrc").constData(), 0777);
             ::mkdir(g.at("lowsrc/popup.js").constData(), 0777);
         },
         [](const RunInputs& in, Language language) {
             if (in.settings.NoHtml || !in.settings.UseScript) return QString();
             return Q(language == Language::English ? "Error creating the file popup.js"
                                                    : "Ошибка создания файла popup.js");
         }},
        {"FolderAtThePage", Nothing,
         [](Gallery& g) { ::mkdir(g.at("index.html").constData(), 0777); },
         [](const RunInputs& in, Language language) {
             if (in.settings.NoHtml) return QString();
             return Q(language == Language::English ? "Error creating the file index.html"
                                                    : "Ошибка создания файла index.html");
         }},
        {"UnreadablePhoto", Nothing, [](Gallery& g) { ::chmod(g.at("a.jpg").constData(), 0); },
         FailsNaming("a.jpg")},
        {"PhotoChangedBetweenRuns", Nothing, Nothing, Finishes(),
         [](Gallery& g) {
             ASSERT_TRUE(WriteBytesAtName(NameFromDisk(g.photos()), "a.jpg", Gallery::Photo(9)));
         }},
    };
    for (Edge& e : others) edges.push_back(std::move(e));
    for (Edge& e : PlantedLinks()) edges.push_back(std::move(e));
    return edges;
}

const std::vector<Edge>& Edges() {
    static const std::vector<Edge> edges = AllEdges();
    return edges;
}

// Checks a finished run's page: every photo is linked once, each link reaches the file
// it should.
void CheckPage(const Gallery& g) {
    const RunInputs& in = g.in;
    if (in.settings.NoHtml) return;
    const QByteArray page = Bytes(g.at(DiskName(in.settings.ResultName)));
    ASSERT_FALSE(page.isEmpty());
    const QByteArray thumbs = DiskName(in.settings.ResultDir);
    QList<QByteArray> linked;
    for (const PageLink& link : LinksOf(page)) {
        if (link.attribute == "href" || link.attribute == "popup") {
            linked << link.path;
            EXPECT_TRUE(g.names.contains(link.path)) << "links to " << link.path.constData();
            EXPECT_EQ(Lstat(g.at(link.path)).st_mode & S_IFMT, S_IFREG) << link.path.constData();
        } else {
            const QByteArray folder = link.attribute == "srcset" ? thumbs + "/2x/" : thumbs + '/';
            EXPECT_TRUE(link.path.startsWith(folder)) << link.path.constData();
            EXPECT_TRUE(g.names.contains(link.path.mid(folder.size())))
                << "shows " << link.path.constData();
            EXPECT_EQ(Lstat(g.at(link.path)).st_mode & S_IFMT, S_IFREG) << link.path.constData();
            EXPECT_EQ(fixtures::ReadFrame(Bytes(g.at(link.path))).components, 3)
                << link.path.constData();
        }
    }
    std::sort(linked.begin(), linked.end());
    QList<QByteArray> names = g.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(linked, names) << "every photo on the page, once";
}

// Identities of the thumbnails, to tell a kept thumbnail from one written again.
QMap<QByteArray, std::pair<ino_t, qint64>> ThumbnailIdentities(const Gallery& g) {
    QMap<QByteArray, std::pair<ino_t, qint64>> ids;
    const Tree tree = TreeOf(g.at(DiskName(g.in.settings.ResultDir)));
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
        if (it->kind != 'f' || !g.names.contains(it.key().mid(it.key().lastIndexOf('/') + 1)))
            continue;
        const struct stat st = Lstat(g.at(DiskName(g.in.settings.ResultDir)) + '/' + it.key());
        ids.insert(it.key(), {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec});
    }
    return ids;
}

void CheckNothingStray(const Gallery& g) {
    const Tree all = TreeOf(g.photos());
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        EXPECT_FALSE(it.key().contains(".brovanta-")) << "left " << it.key().constData();
}

// One run and the invariants after it; true when it finished.
bool RunAndCheck(Gallery& g, const Edge& edge, Language language, const char* step) {
    SCOPED_TRACE(step);
    const Tree before = g.untouchable();
    const Gallery::Outcome out = g.run();
    EXPECT_EQ(g.untouchable(), before) << "a file outside the gallery's outputs changed";
    CheckNothingStray(g);
    const QString expected = edge.fails(g.in, language);
    if (!expected.isEmpty()) {
        // The message is the program's own, in its language; the paths in it are ASCII.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        EXPECT_EQ(out.failure.contains(cyrillic), language == Language::Russian)
            << out.failure.toStdString();
        EXPECT_FALSE(out.failure.isEmpty())
            << "finished where it should end on " << expected.toStdString();
        EXPECT_TRUE(out.failure.contains(expected))
            << out.failure.toStdString() << "\n  should name " << expected.toStdString();
        return false;
    }
    EXPECT_TRUE(out.failure.isEmpty()) << out.failure.toStdString();
    EXPECT_EQ(out.end, RunEnd::Finished);
    EXPECT_TRUE(out.view.failures.isEmpty()) << out.view.failures.join(u'\n').toStdString();
    EXPECT_TRUE(out.view.notices.isEmpty()) << out.view.notices.join(u'\n').toStdString();
    EXPECT_EQ(out.view.steps, g.names.size());
    CheckPage(g);
    return out.failure.isEmpty() && out.end == RunEnd::Finished;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "matrix_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class Matrix : public ::testing::TestWithParam<int> {};

TEST_P(Matrix, EveryFeatureAtThisEdge) {
    // Read-only files and unreadable photos bind only where permission bits hold.
    if (!RunsWherePermissionsHold()) return;
    const Edge& edge = Edges()[GetParam()];
    for (const Feature& feature : kFeatures) {
        SCOPED_TRACE(feature.label);
        ASSERT_EQ(InstallProgramLanguage(App(), feature.language), QString());
        Gallery g;
        edge.prepare(g);
        g.fill();
        edge.plant(g);
        feature.first(g.in);
        if (!RunAndCheck(g, edge, feature.language, "first run")) continue;
        if (feature.second) {
            feature.second(g.in);
            if (!RunAndCheck(g, edge, feature.language, "second run")) continue;
        }
        if (edge.betweenRuns) {
            const auto ids = ThumbnailIdentities(g);
            edge.betweenRuns(g);
            if (!RunAndCheck(g, edge, feature.language, "run after the change")) continue;
            EXPECT_NE(ThumbnailIdentities(g), ids) << "a changed photo's thumbnail was kept";
        }

        // Unchanged: every thumbnail kept, every byte the same.
        g.in.settings.ConvertAll = false;
        const Tree made = TreeOf(g.photos());
        const auto ids = ThumbnailIdentities(g);
        if (!RunAndCheck(g, edge, feature.language, "unchanged run")) continue;
        EXPECT_EQ(TreeOf(g.photos()), made) << "an unchanged run changed the gallery";
        EXPECT_EQ(ThumbnailIdentities(g), ids) << "an unchanged run wrote a thumbnail again";

        // Made again from scratch: the same bytes as the run that kept them.
        g.in.settings.ConvertAll = true;
        if (!RunAndCheck(g, edge, feature.language, "forced run")) continue;
        EXPECT_EQ(TreeOf(g.photos()), made) << "a forced run made other bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, Matrix, ::testing::Range(0, int(Edges().size())),
                         [](const auto& info) { return Edges()[info.param].label; });

}  // namespace
