/*
 * Loads a model and a store from XML into memory and writes the store back as a whole. A context
 * copies the coordinator's objects once, when it is constructed, so the store has to be added
 * before that for its objects to appear. Edits touch the context's copy alone until save hands the
 * full list to the coordinator, which rewrites the file and then its own list. Unsaved changes are
 * found by comparing those two lists.
 */
#include "platform/store/ObjectStore.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace platform::store {

namespace {

Error fileError(long code, const std::string& description, const std::string& path, const QString& detail = {}) {
    Error e;
    e.domain = kPlatformErrorDomain;
    e.code = code;
    e.localizedDescription = description;
    e.localizedFailureReason = path + (detail.isEmpty() ? "" : ": " + detail.toStdString());
    return e;
}

// Callers may pass a null error when they need only the result.
void report(Error* error, Error e) {
    if (error) *error = std::move(e);
}

std::string attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QString::fromLatin1(name)).toString().toStdString();
}

}  // namespace

// ---- Model

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::initWithContentsOfURL(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("model")) return nullptr;
    auto model = std::make_shared<ManagedObjectModel>();
    model->name_ = attribute(xml, "name");
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("entity")) return nullptr;
        // The look-up creates the entry, so an entity without attributes is still known to the
        // model. A repeated entity name adds to the same list.
        std::vector<std::string>& attributes = model->entities_[attribute(xml, "name")];
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("attribute")) return nullptr;
            attributes.push_back(attribute(xml, "name"));
            // Moves past the attribute's end tag; otherwise the next read would look inside it
            // instead of at its sibling.
            xml.skipCurrentElement();
        }
    }
    // The loops end in the same way at a closing tag and at malformed XML; only this check tells
    // them apart.
    if (xml.hasError()) return nullptr;
    return model;
}

// ---- Coordinator

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)) {}

bool PersistentStoreCoordinator::addPersistentStore(const std::string& type, const std::string& path, Error* error) {
    // An empty path is refused because an empty path_ is what marks a coordinator without a store.
    if (type != XMLStoreType || hasStore() || path.empty() || !model_) {
        report(error, fileError(kFileReadUnknownError, "The store cannot be added.", path));
        return false;
    }
    QFile file(QString::fromStdString(path));
    std::vector<ManagedObject> objects;
    // A missing file is no error: the store is added with no objects.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            report(error, fileError(kFileReadUnknownError, "The store could not be read.", path, file.errorString()));
            return false;
        }
        QXmlStreamReader xml(&file);
        bool valid = xml.readNextStartElement() && xml.name() == QLatin1String("store");
        while (valid && xml.readNextStartElement()) {
            ManagedObject object;
            object.entity = attribute(xml, "entity");
            auto entity = model_->entities().find(object.entity);
            // For an unknown entity this turns false, which keeps the loop below from using the
            // end iterator.
            valid = xml.name() == QLatin1String("object") && entity != model_->entities().end();
            while (valid && xml.readNextStartElement()) {
                const std::string name = attribute(xml, "name");
                valid = xml.name() == QLatin1String("attribute") &&
                        std::count(entity->second.begin(), entity->second.end(), name) == 1;
                // Reads up to the attribute's end tag. A nested element makes the reader fail,
                // which the check after the loops catches.
                if (valid) object.values[name] = xml.readElementText().toStdString();
            }
            objects.push_back(std::move(object));
        }
        if (!valid || xml.hasError()) {
            report(error, fileError(kFileReadCorruptFileError, "The store is damaged.", path));
            return false;
        }
    }
    // Set only once the whole file has been accepted, so after a failed add the coordinator still
    // has no store and another can be tried.
    path_ = path;
    stored_ = std::move(objects);
    return true;
}

bool PersistentStoreCoordinator::writeObjects(const std::vector<ManagedObject>& objects, Error* error) {
    if (!hasStore()) {
        report(error, fileError(kFileWriteUnknownError, "There is no store to save to.", ""));
        return false;
    }
    QSaveFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::WriteOnly)) {
        report(error, fileError(kFileWriteUnknownError, "The store could not be saved.", path_, file.errorString()));
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("store");
    for (const ManagedObject& object : objects) {
        xml.writeStartElement("object");
        xml.writeAttribute("entity", QString::fromStdString(object.entity));
        for (const auto& [name, value] : object.values) {
            xml.writeStartElement("attribute");
            xml.writeAttribute("name", QString::fromStdString(name));
            xml.writeCharacters(QString::fromStdString(value));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer's error is tested first, so output that failed part way is not committed over the
    // existing file.
    if (xml.hasError() || !file.commit()) {
        report(error, fileError(kFileWriteUnknownError, "The store could not be saved.", path_, file.errorString()));
        return false;
    }
    // Updated only after the commit, so a failed save still leaves the context's changes showing
    // as unsaved.
    stored_ = objects;
    return true;
}

// ---- Context

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {
    if (coordinator_) objects_.assign(coordinator_->storedObjects().begin(), coordinator_->storedObjects().end());
}

ManagedObject* ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entity) {
    if (!coordinator_ || !coordinator_->managedObjectModel() ||
        !coordinator_->managedObjectModel()->entities().count(entity))
        return nullptr;
    // Adding at the end of a deque does not move its elements, so pointers handed out earlier stay
    // valid; a vector could move them.
    objects_.push_back(ManagedObject{entity, {}});
    return &objects_.back();
}

bool ManagedObjectContext::hasChanges() const {
    if (!coordinator_) return !objects_.empty();
    const std::vector<ManagedObject>& stored = coordinator_->storedObjects();
    // Lengths, order and values all count. Setting a value and then putting the old one back gives
    // no change.
    return !std::equal(objects_.begin(), objects_.end(), stored.begin(), stored.end());
}

bool ManagedObjectContext::save(Error* error) {
    if (!coordinator_) {
        report(error, fileError(kFileWriteUnknownError, "There is no store to save to.", ""));
        return false;
    }
    return coordinator_->writeObjects(std::vector<ManagedObject>(objects_.begin(), objects_.end()), error);
}

}  // namespace platform::store
