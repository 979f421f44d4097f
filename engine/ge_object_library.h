// Shared scene resources: intrusive reference counts, counted references, named
// collections of them (object libraries) and lazily created process-wide services.
//
// Single-threaded: nothing here takes a lock. Libraries and singletons are created on
// first use and live until the process ends; nothing tears them down at exit.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/ge_string.h"

// The base of every counted object: deleted through its destructor when the last counted
// reference lets go of it. A count at 0 or below is never decremented again, so an object
// whose count went wrong leaks rather than being deleted twice.
class CGeRefCounted {
public:
    int32_t refCount = 0;

    CGeRefCounted() = default;
    CGeRefCounted(const CGeRefCounted&) = delete;
    CGeRefCounted& operator=(const CGeRefCounted&) = delete;
    virtual ~CGeRefCounted() = default;
};

// A counted reference. Adopting a raw pointer takes one count; copying takes another;
// releasing gives one back and deletes the object when its count reaches 0.
template <typename T>
class TRefPtr {
public:
    T* object = nullptr;

    TRefPtr() = default;
    // Takes a reference to `p` (its count is incremented); null is allowed.
    explicit TRefPtr(T* p) : object(p) {
        if (object) ++object->refCount;
    }
    TRefPtr(const TRefPtr& other) : object(other.object) {
        if (object) ++object->refCount;
    }
    TRefPtr& operator=(const TRefPtr& other) {
        T* taken = other.object;       // read first: other may be this very reference
        if (taken) ++taken->refCount;  // and before releasing ours, which may be the same object
        Release();
        object = taken;
        return *this;
    }
    virtual ~TRefPtr() { Release(); }

    // Gives the reference back; the pointer becomes null.
    void Release() {
        T* p = object;
        object = nullptr;
        if (p && p->refCount > 0) {
            if (--p->refCount == 0) delete p;
        }
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// The name an object library compares in RemoveByName: the object's LibraryName(), which
// may be null (it then counts as "").
template <typename T>
const char* GeLibraryNameOf(const T* object) {
    const char* name = object ? object->LibraryName() : nullptr;
    return name ? name : "";
}

// A list of counted references to distinct objects, in the order they were added. The list
// is circular with a sentinel node that lives as long as the library.
template <typename T>
class TObjectLibrary {
public:
    struct Node {
        Node* next;
        Node* previous;
        TRefPtr<T> reference;
    };

    Node* sentinel;
    uint32_t count = 0;

    TObjectLibrary() : sentinel(new Node{nullptr, nullptr, TRefPtr<T>()}) {
        sentinel->next = sentinel;
        sentinel->previous = sentinel;
    }
    TObjectLibrary(const TObjectLibrary&) = delete;
    TObjectLibrary& operator=(const TObjectLibrary&) = delete;
    virtual ~TObjectLibrary() {
        Clear();
        delete sentinel;
    }

    // Appends a copy of the reference unless an entry already refers to the same object
    // (null references never match, so each null is appended).
    virtual void Add(const TRefPtr<T>& reference) {
        if (reference.object && Find(reference.object)) return;
        Node* node = new Node{sentinel, sentinel->previous, reference};
        sentinel->previous->next = node;
        sentinel->previous = node;
        ++count;
    }

    // Unlinks and releases the first entry referring to the same object. False when none does.
    virtual bool Remove(const TRefPtr<T>& reference) {
        Node* node = Find(reference.object);
        if (!node) return false;
        Unlink(node);
        return true;
    }

    // Removes the first entry whose object's name equals `name` byte for byte (null = "").
    virtual bool RemoveByName(const char* name) {
        const char* wanted = name ? name : "";
        for (Node* node = sentinel->next; node != sentinel; node = node->next) {
            if (std::strcmp(GeLibraryNameOf(node->reference.object), wanted) == 0) {
                TRefPtr<T> held(node->reference);
                return Remove(held);
            }
        }
        return false;
    }

    // Releases and frees every entry; the sentinel stays.
    virtual void Clear() {
        while (sentinel->next != sentinel) Unlink(sentinel->next);
        count = 0;
    }

    // The first entry referring to `object` (pointer identity), or null.
    Node* Find(const T* object) const {
        for (Node* node = sentinel->next; node != sentinel; node = node->next)
            if (node->reference.object == object) return node;
        return nullptr;
    }

    // Calls fn(T*) for every entry in order.
    template <typename Fn>
    void ForEach(Fn fn) const {
        for (Node* node = sentinel->next; node != sentinel; node = node->next) fn(node->reference.object);
    }

private:
    void Unlink(Node* node) {
        node->previous->next = node->next;
        node->next->previous = node->previous;
        --count;
        delete node;  // releases the reference
    }
};

// A process-wide service created on first use. T derives from TGeSingleton<T> and has a
// default constructor. The holder is zero before the program starts.
template <typename T>
class TGeSingleton {
public:
    TGeSingleton() = default;
    TGeSingleton(const TGeSingleton&) = delete;
    TGeSingleton& operator=(const TGeSingleton&) = delete;
    virtual ~TGeSingleton() = default;

    static T* Instance() {
        if (!s_instance) {
            s_instance = new T();
            s_owned = 1;
        }
        return s_instance;
    }
    // The instance if it was created, else null (creates nothing).
    static T* Existing() { return s_instance; }
    // Deletes the instance the first time it runs when the holder owns it. Nothing calls it
    // at process end: services outlive every other static object.
    static void Teardown() {
        if (s_torn) return;
        s_torn = 1;
        if (s_owned) {
            T* instance = s_instance;
            s_instance = nullptr;
            s_owned = 0;
            delete instance;
        }
    }

private:
    static inline T* s_instance = nullptr;
    static inline uint8_t s_owned = 0;
    static inline uint8_t s_torn = 0;
};
