# folderpicker's tests (Linux unit tests with the scripted shell, and the Wine end-to-end run).
