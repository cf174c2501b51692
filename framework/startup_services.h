#pragma once

// Start-up services the application prepares. Quendrel's dialogs host no
// ActiveX controls, no shell-browsing controls and no control bars, and its
// controls take the native look from Common Controls 6, so each of these only
// has to exist and be callable in the order start-up calls them.

struct CRuntimeClass {
    const char* className;
};
#define RUNTIME_CLASS(theClass) (&theClass::classCMFCRuntime)

inline void AfxEnableControlContainer() {}
inline void ControlBarCleanUp() {}

class CShellManager {};

class CMFCVisualManager {
public:
    // Remembers which look framework-drawn controls would take.
    static void SetDefaultManager(const CRuntimeClass* manager) { current_ = manager; }
    static const CRuntimeClass* GetDefaultManager() { return current_; }

private:
    static inline const CRuntimeClass* current_ = nullptr;
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
public:
    static inline const CRuntimeClass classCMFCRuntime{"CMFCVisualManagerWindows"};
};
