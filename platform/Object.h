#pragma once
// The class library's serialisable object: a runtime class that carries the
// class name and schema number written into archives, and creates an object
// of the class by name when an archive is read.

#include <cstdint>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;
    CObject* (*m_pfnCreateObject)();

    CObject* CreateObject() const { return m_pfnCreateObject(); }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    // Writes or reads the object's own data; the default has none.
    virtual void Serialize(CArchive& ar);
};

// Declares the runtime class of a serialisable class with dynamic creation.
#define DECLARE_SERIAL(class_name)                                   \
public:                                                              \
    static const CRuntimeClass class##class_name;                    \
    static CObject* CreateObject();                                  \
    static const CRuntimeClass* GetThisClass() { return &class##class_name; } \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_SERIAL(class_name, schema)                                                   \
    CObject* class_name::CreateObject() { return new class_name; }                            \
    const CRuntimeClass class_name::class##class_name = {#class_name, schema,                 \
                                                         &class_name::CreateObject};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
