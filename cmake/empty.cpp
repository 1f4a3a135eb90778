// Placeholder translation unit so the core library is never empty while modules are being added.
