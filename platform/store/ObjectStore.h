#pragma once
// A small object store: a model naming the entities and their attributes,
// a coordinator that keeps the objects in an XML file, and a context in
// which objects are made and changed and then saved to that file.
//
// Model file:  <model name="…"><entity name="…"><attribute name="…"/>…</entity>…</model>
// Store file:  <store><object entity="…"><attribute name="…">value</attribute>…</object>…</store>
//
// Adding a store reads its file when there is one and creates nothing: the
// file is written by the first save, beside itself and renamed into place,
// so a failed save leaves the file as it was.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ui/UndoManager.h"

namespace platform::store {

inline constexpr const char* XMLStoreType = "XML";

class ManagedObjectModel {
public:
    // Null when the file cannot be read or is not a model.
    static std::shared_ptr<ManagedObjectModel> initWithContentsOfURL(const std::string& path);

    const std::string& name() const { return name_; }
    // Entity names with their attribute names.
    const std::map<std::string, std::vector<std::string>>& entities() const { return entities_; }

private:
    std::string name_;
    std::map<std::string, std::vector<std::string>> entities_;
};

struct ManagedObject {
    std::string entity;
    std::map<std::string, std::string> values;
    bool operator==(const ManagedObject&) const = default;
};

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);

    const std::shared_ptr<const ManagedObjectModel>& managedObjectModel() const { return model_; }
    // One store per coordinator. False, with the error, for another type, a
    // second store, or a file that is not a store of this model's entities.
    bool addPersistentStore(const std::string& type, const std::string& path, Error* error);
    bool hasStore() const { return !path_.empty(); }
    const std::string& storePath() const { return path_; }

    // The objects the store holds.
    const std::vector<ManagedObject>& storedObjects() const { return stored_; }
    // Replaces what the store holds; false, with the error, when it cannot be written.
    bool writeObjects(const std::vector<ManagedObject>& objects, Error* error);

private:
    std::shared_ptr<const ManagedObjectModel> model_;
    std::string path_;
    std::vector<ManagedObject> stored_;
};

class ManagedObjectContext {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }
    // The store's objects, then those made here since.
    const std::deque<ManagedObject>& registeredObjects() const { return objects_; }
    // A new object of an entity of the model (null for any other name); it
    // stays where it is while the context lives.
    ManagedObject* insertNewObjectForEntityForName(const std::string& entity);

    // Ends the editing of anything bound to the context; nothing is bound to
    // this one, so there is never an edit left that could refuse.
    bool commitEditing() { return true; }
    // Whether the objects differ from what the store holds.
    bool hasChanges() const;
    // Writes the objects to the store; false, with the error, when there is
    // no store or the file cannot be written.
    bool save(Error* error);

    ui::UndoManager& undoManager() { return undoManager_; }

private:
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::deque<ManagedObject> objects_;
    ui::UndoManager undoManager_;
};

}  // namespace platform::store
