// Carries the precompiled GoogleTest header that every test reuses.
