#pragma once

// Singletons of the system: the constructor publishes the one instance, the destructor
// clears it. FvSingleton<T> is the base of a concrete service class; FvSingletonBase<B> is
// the same for an abstract base class, so that code of a lower subsystem reaches the one
// derived object of a higher one through its base (the room connection manager, the scene
// manager).
//
// The pointer is stored as the base type and cast only when read: while the base is being
// constructed the object is not yet a T.

template <class T>
class FvSingleton {
public:
    FvSingleton(const FvSingleton&) = delete;
    FvSingleton& operator=(const FvSingleton&) = delete;

    // The instance, or none when it has not been made (or is gone).
    static T* pInstance() { return s_instance ? static_cast<T*>(s_instance) : nullptr; }

    // The instance, made on first use. A service made here lives for the whole run.
    static T* getInstance() {
        if (!s_instance) {
            new T();
        }
        return pInstance();
    }

protected:
    FvSingleton() { s_instance = this; }
    ~FvSingleton() {
        if (s_instance == this) {
            s_instance = nullptr;
        }
    }

private:
    static inline FvSingleton* s_instance = nullptr;
};

template <class B>
class FvSingletonBase {
public:
    FvSingletonBase(const FvSingletonBase&) = delete;
    FvSingletonBase& operator=(const FvSingletonBase&) = delete;

    static B* pInstance() { return s_instance ? static_cast<B*>(s_instance) : nullptr; }

protected:
    FvSingletonBase() { s_instance = this; }
    ~FvSingletonBase() {
        if (s_instance == this) {
            s_instance = nullptr;
        }
    }

private:
    static inline FvSingletonBase* s_instance = nullptr;
};
