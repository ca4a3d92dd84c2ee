/*
 * Builds a graph of which folder includes which from the include lines of the sources, then
 * searches it depth first for a cycle. The same pass over the files collects includes of window
 * headers, checked against names listed from Qt's own include folders. The search is first tested
 * on small graphs written by hand, so an empty answer for the real sources can be relied on.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <set>

// The layer rules of the code, read from the sources: the folders of src/core include one
// another without a cycle, and nothing in src/core includes a window header of the program or a
// header of Qt's widget modules.
namespace {

using Graph = std::map<QString, std::set<QString>>;

// A cycle of the graph as "a → b → … → a", or an empty text when it has none.
QString findCycle(const Graph& graph) {
    // Unseen must stay first: marks[next] creates a missing entry with the value zero, which has
    // to mean not visited yet.
    enum class Mark { Unseen, OnPath, Done };
    std::map<QString, Mark> marks;
    QStringList path;
    QString cycle;
    std::function<bool(const QString&)> visit = [&](const QString& node) {
        marks[node] = Mark::OnPath;
        path << node;
        const auto edges = graph.find(node);
        if (edges != graph.end()) {
            for (const QString& next : edges->second) {
                if (marks[next] == Mark::OnPath) {
                    // The path may start before the cycle. For x → b → c → b it holds x, b, c when
                    // b is met again, so the part from b on, plus b, gives "b → c → b".
                    cycle = (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" → "));
                    return true;
                }
                if (marks[next] == Mark::Unseen && visit(next)) {
                    return true;
                }
            }
        }
        path.removeLast();
        // A finished node leads to no cycle, so meeting it again by another way, as c in a → b → c
        // and a → c, is neither reported nor searched again.
        marks[node] = Mark::Done;
        return false;
    };
    for (const auto& [node, edges] : graph) {
        if (marks[node] == Mark::Unseen && visit(node)) {
            return cycle;
        }
    }
    return QString();
}

// The header names of a Qt module, from its include folder.
std::set<QString> moduleHeaders(const QString& module) {
    std::set<QString> names;
    // A folder that does not exist gives an empty set, which the caller must treat as a failure.
    const QDir dir(QStringLiteral(QT_INCLUDE_ROOT) + u'/' + module);
    for (const QString& name : dir.entryList(QDir::Files)) {
        names.insert(name);
    }
    return names;
}

}  // namespace

TEST(LayerRules, CycleFinderNamesTheCycle) {
    const struct {
        Graph graph;
        const char* cycle;
    } cases[] = {
        {{}, ""},
        {{{"a", {"b"}}, {"b", {"c"}}}, ""},
        {{{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, ""},
        {{{"a", {"a"}}}, "a → a"},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "a → b → c → a"},
        {{{"x", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "b → c → b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findCycle(c.graph).toStdString(), c.cycle);
    }
}

TEST(LayerRules, CoreFoldersFormNoCycleAndIncludeNoWidgets) {
    const QDir core(QStringLiteral(CORE_SOURCE_DIR));
    ASSERT_TRUE(core.exists()) << CORE_SOURCE_DIR;
    std::set<QString> forbidden;
    for (const char* module : {"QtWidgets", "QtPrintSupport", "QtWebEngineWidgets"}) {
        const std::set<QString> headers = moduleHeaders(QString::fromLatin1(module));
        ASSERT_FALSE(headers.empty()) << module << " headers not found under " << QT_INCLUDE_ROOT;
        forbidden.insert(headers.begin(), headers.end());
        // The bare module name also serves the prefix check below, which catches forms such as
        // QtWidgets/QLabel.
        forbidden.insert(QString::fromLatin1(module));
    }
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                     QRegularExpression::MultilineOption);
    Graph graph;
    QStringList widgetIncludes;
    int files = 0;
    QDirIterator it(core.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // For charts/ItemSlices.h this is "charts"; a file directly in the core folder becomes a
        // node under its own file name.
        const QString folder = core.relativeFilePath(path).section(u'/', 0, 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        graph[folder];
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString header = match.next().captured(1);
            const QString module = header.section(u'/', 0, 0);
            if (header.startsWith(QStringLiteral("core/"))) {
                const QString target = header.section(u'/', 1, 1);
                // Includes within one folder are allowed; as an edge they would count as the cycle
                // "a → a".
                if (target != folder) {
                    graph[folder].insert(target);
                }
            } else if (header.startsWith(QStringLiteral("ui/")) || forbidden.count(header) > 0 ||
                       (header.contains(u'/') && forbidden.count(module) > 0)) {
                widgetIncludes << core.relativeFilePath(path) + QStringLiteral(": ") + header;
            }
        }
    }
    // Without a lower bound, a scan that found few or no files would pass the two checks below.
    EXPECT_GT(files, 100);
    EXPECT_EQ(findCycle(graph).toStdString(), "");
    EXPECT_EQ(widgetIncludes.join(u'\n').toStdString(), "");
}
