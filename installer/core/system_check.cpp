#include "installer/core/system_check.h"

#include "installer/core/elf_dynamic.h"
#include "installer/core/loader_cache.h"
#include "installer/core/regular_file.h"

#include <QSet>

#include <deque>

namespace {

// A file or folder: inside the payload (relative to its root) or on this system (absolute).
struct Place {
    bool inPayload = false;
    QString path;
    QString key() const { return (inPayload ? QStringLiteral("p:") : QStringLiteral("s:")) + path; }
};

struct Object {
    Place file;
    ElfDynamic::Info info;
    QList<Place> rpaths;  // its own DT_RPATH and those of the objects that brought it in
};

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

class Search
{
public:
    Search(const PayloadFiles &payload, const SystemCheck::System &system)
        : m_payload(payload), m_system(system), m_cache(LoaderCache::read(system.cache))
    {}

    std::optional<Object> load(const Place &place, bool program) const
    {
        const std::unique_ptr<QIODevice> device =
            place.inPayload ? m_payload.open(place.path) : RegularFile::open(place.path);
        if (!device)
            return std::nullopt;
        auto info = ElfDynamic::read(*device);
        // The loader passes over a library built for another machine and searches on.
        if (!info || (!program && info->machine != ElfDynamic::hostMachine()))
            return std::nullopt;
        Object object;
        object.file = place;
        // Inside the payload, where the file really lies is its $ORIGIN.
        if (place.inPayload)
            object.file.path = m_payload.resolve(place.path).value_or(place.path);
        object.info = std::move(*info);
        return object;
    }

    // The folders of a run path, with $ORIGIN put in. A relative folder would depend on the working
    // folder of whoever starts the program, and other tokens on the machine: both are passed over.
    QList<Place> folders(const Object &object, const QStringList &path) const
    {
        QList<Place> found;
        for (QString folder : path) {
            const bool origin =
                folder.contains(QLatin1String("$ORIGIN")) || folder.contains(QLatin1String("${ORIGIN}"));
            const QString here = folderOf(object.file.path);
            folder.replace(QLatin1String("${ORIGIN}"), here).replace(QLatin1String("$ORIGIN"), here);
            if (folder.contains(QLatin1Char('$')))
                continue;
            if (origin && object.file.inPayload) {
                while (folder.startsWith(QLatin1Char('/')))
                    folder.remove(0, 1);
                found.append({true, folder});
            } else if (folder.startsWith(QLatin1Char('/'))) {
                found.append({false, folder});
            }
        }
        return found;
    }

    std::optional<Object> find(const QString &name, const Object &from) const
    {
        if (name.contains(QLatin1Char('/'))) {
            if (from.file.inPayload) {
                const QString path =
                    name.startsWith(QLatin1Char('/')) ? name.mid(1) : joined(folderOf(from.file.path), name);
                return load({true, path}, false);
            }
            // A system library's own relative name would depend on the working folder.
            return name.startsWith(QLatin1Char('/')) ? load({false, name}, false) : std::nullopt;
        }
        QList<Place> places = from.info.hasRunpath ? QList<Place>() : from.rpaths;
        places += folders(from, from.info.runpath);
        for (const Place &folder : places) {
            if (auto object = load({folder.inPayload, joined(folder.path, name)}, false))
                return object;
        }
        for (const QString &path : m_cache.value(name)) {
            if (auto object = load({false, path}, false))
                return object;
        }
        for (const QString &folder : m_system.folders) {
            if (auto object = load({false, joined(folder, name)}, false))
                return object;
        }
        return std::nullopt;
    }

private:
    const PayloadFiles &m_payload;
    const SystemCheck::System &m_system;
    const QHash<QString, QStringList> m_cache;
};

}  // namespace

namespace SystemCheck {

QStringList System::defaultFolders()
{
    // The loader's own list on Debian, multiarch folders first (ld.so --help).
#if defined(__x86_64__)
    const QString triplet = QStringLiteral("x86_64-linux-gnu");
#elif defined(__aarch64__)
    const QString triplet = QStringLiteral("aarch64-linux-gnu");
#endif
    return {QStringLiteral("/lib/") + triplet, QStringLiteral("/usr/lib/") + triplet, QStringLiteral("/lib"),
            QStringLiteral("/usr/lib")};
}

std::optional<QStringList> missingLibraries(const PayloadFiles &payload, const QString &programPath,
                                            const System &system)
{
    const Search search(payload, system);
    auto program = search.load({true, programPath}, true);
    if (!program)
        return std::nullopt;
    program->rpaths = program->info.hasRunpath ? QList<Place>() : search.folders(*program, program->info.rpath);
    // Breadth first, as the loader maps them; a name already met is not looked up again.
    std::deque<Object> queue{std::move(*program)};
    QSet<QString> names;
    QSet<QString> loaded{queue.front().file.key()};
    QStringList missing;
    while (!queue.empty()) {
        const Object from = std::move(queue.front());
        queue.pop_front();
        for (const QString &name : from.info.needed) {
            if (names.contains(name))
                continue;
            names.insert(name);
            auto object = search.find(name, from);
            if (!object) {
                missing.append(name);
                continue;
            }
            if (loaded.contains(object->file.key()))
                continue;
            loaded.insert(object->file.key());
            object->rpaths = object->info.hasRunpath ? QList<Place>() : search.folders(*object, object->info.rpath);
            object->rpaths += from.rpaths;
            queue.push_back(std::move(*object));
        }
    }
    return missing;
}

QString missingMessage(const QStringList &missing)
{
    return QStringLiteral("需要 ") + missing.join(QStringLiteral("、")) + QStringLiteral(" 运行库");
}

}  // namespace SystemCheck
