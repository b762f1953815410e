# The views the result page's tabs open: analyses, comparison and share.
